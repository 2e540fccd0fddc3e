/*
 * Chooses a palette for a set of colours and finds the nearest palette entry for a given one. Both
 * work in a weighted space, where plain squared distance stands for visible difference. The
 * palette comes from counting the distinct colours and splitting the cluster with the largest
 * error until there are enough clusters, whose means become the entries. The search keeps the
 * entries sorted by green, so that it can stop early.
 */
#include "ocr/searchable/optimize/palette.h"

#include <algorithm>
#include <cmath>

#include "base/arithmetic.h"

namespace vexa::ocr {
namespace {

constexpr double channel_exponent = 1.145;
// Distances are squared, so the weights act squared: a step in green counts 1.44 where the same
// step in blue counts 0.64.
constexpr WeightedColor channel_weights = {1.0, 1.2, 0.8};
constexpr std::size_t green = 1;

WeightedColor to_weighted(Rgb color) {
  // Built once, on the first call, so that converting a colour costs three lookups and no powers.
  static const std::array<double, 256> curve = [] {
    std::array<double, 256> values{};
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = std::pow(i / 255.0, channel_exponent);
    return values;
  }();
  return {curve[color[0]] * channel_weights[0], curve[color[1]] * channel_weights[1],
          curve[color[2]] * channel_weights[2]};
}

// The inverse of to_weighted: the weight is taken out before the root. A green of 1.2 becomes 1
// and then 255.
Rgb to_rgb(const WeightedColor& color) {
  Rgb rgb{};
  for (std::size_t i = 0; i < rgb.size(); ++i) {
    const double level = std::pow(color[i] / channel_weights[i], 1 / channel_exponent);
    rgb[i] = round_to_byte(255 * level);
  }
  return rgb;
}

constexpr double square(double value) { return value * value; }

struct CountedColor {
  WeightedColor color;
  double count = 0;
};

// Sorting brings equal colours together, so each run becomes one entry: A, A, B gives A with 2 and
// B with 1.
std::vector<CountedColor> histogram_of(std::vector<Rgb> samples) {
  std::ranges::sort(samples);
  std::vector<CountedColor> histogram;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (i == 0 || samples[i] != samples[i - 1]) histogram.push_back({to_weighted(samples[i])});
    ++histogram.back().count;
  }
  return histogram;
}

// A stretch of the histogram, which splitting reorders.
class Cluster {
 public:
  // Colours weigh by their count: three samples at 0 and one at 1 have the mean 0.25 and the
  // spread 3 * 0.0625 + 0.5625 = 0.75. The mean of an axis must be complete before its spread is
  // summed.
  explicit Cluster(std::span<CountedColor> members) : members_(members) {
    double count = 0;
    for (const CountedColor& member : members) count += member.count;
    for (std::size_t axis = 0; axis < mean_.size(); ++axis) {
      for (const CountedColor& member : members) mean_[axis] += member.color[axis] * member.count / count;
      for (const CountedColor& member : members) {
        spread_[axis] += square(member.color[axis] - mean_[axis]) * member.count;
      }
    }
  }

  const WeightedColor& mean() const { return mean_; }

  // What it costs to show every member as the mean. A single colour costs nothing.
  double error() const { return members_.size() > 1 ? spread_[0] + spread_[1] + spread_[2] : 0; }

  // At the mean of the axis along which the members differ most. Keeps one side and returns the other.
  Cluster split() {
    // Needs at least two members, or the bounds of the clamp below would cross.
    const std::size_t axis = std::ranges::max_element(spread_) - spread_.begin();
    const auto upper = std::partition(members_.begin(), members_.end(), [&](const CountedColor& member) {
      return member.color[axis] < mean_[axis];
    });
    // Neither side may be left empty, even if rounding of the mean puts all members on one side.
    const std::size_t upper_size = std::clamp<std::size_t>(members_.end() - upper, 1, members_.size() - 1);
    // Taken before this cluster is reassigned, which shortens members_.
    const Cluster other(members_.last(upper_size));
    *this = Cluster(members_.first(members_.size() - upper_size));
    return other;
  }

 private:
  std::span<CountedColor> members_;
  WeightedColor mean_{};
  WeightedColor spread_{};  // Summed squared deviations.
};

}  // namespace

Result<std::vector<Rgb>> choose_palette(std::vector<Rgb> samples, std::size_t max_colors,
                                        const StopTest& stop) {
  std::vector<CountedColor> histogram = histogram_of(std::move(samples));
  std::vector<Cluster> clusters = {Cluster(histogram)};
  // Fewer clusters than distinct colours means that some cluster has two or more, and its error is
  // above the 0 of a single colour, so split() gets one that it can divide. At least one colour
  // comes back, even for a maximum of 0; without samples it is black.
  while (clusters.size() < std::min(max_colors, histogram.size())) {
    TRY(stop());
    clusters.push_back(std::ranges::max_element(clusters, {}, &Cluster::error)->split());
  }
  std::vector<Rgb> palette(clusters.size());
  std::ranges::transform(clusters, palette.begin(), to_rgb, &Cluster::mean);
  return palette;
}

PaletteSearch::PaletteSearch(std::span<const Rgb> palette) : recent_(std::size_t{1} << cache_bits) {
  // The index is the colour's place in the palette, noted before sorting moves the entries. It is
  // one byte, so the palette may have at most 256 colours.
  for (const Rgb& color : palette) {
    by_green_.push_back({to_weighted(color), static_cast<std::uint8_t>(by_green_.size())});
  }
  std::ranges::sort(by_green_, {}, [](const Entry& entry) { return entry.color[green]; });
}

// Works outward from the colour's green, each way until green alone is further off than the best so far.
std::uint8_t PaletteSearch::search(Rgb color) const {
  const WeightedColor wanted = to_weighted(color);
  double best_distance = std::numeric_limits<double>::infinity();
  std::uint8_t best = 0;
  const auto scan = [&](auto entry, auto end) {
    // The green gap squared is a lower bound of the whole distance. With a best of 0.01, an entry
    // 0.11 away in green has 0.0121 and ends the scan, as those beyond it are further still.
    for (; entry != end && square(entry->color[green] - wanted[green]) < best_distance; ++entry) {
      const double distance = square(entry->color[0] - wanted[0]) + square(entry->color[1] - wanted[1]) +
                              square(entry->color[2] - wanted[2]);
      if (distance >= best_distance) continue;
      best_distance = distance;
      best = entry->index;
    }
  };
  // The first entry whose green is not below the wanted one. The upward scan starts here, the
  // downward one just before it with the best distance already found.
  const auto start = std::ranges::partition_point(
      by_green_, [&](const Entry& entry) { return entry.color[green] < wanted[green]; });
  scan(start, by_green_.end());
  scan(std::make_reverse_iterator(start), by_green_.rend());
  return best;
}

}  // namespace vexa::ocr
