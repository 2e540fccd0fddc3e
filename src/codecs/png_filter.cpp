/*
 * Rebuilds a filtered row in place by adding to each byte a prediction from its neighbours. The
 * filter type picks the predictor, and one shared loop applies it from left to right, because the
 * left neighbour must be rebuilt before it is read. For the same reason `previous` must already be
 * unfiltered.
 */
#include "codecs/png_filter.h"

#include <algorithm>
#include <cstdlib>

namespace vexa::codecs {
namespace {

enum class Filter : std::uint8_t { none, sub, up, average, paeth };

// The distances are those from left + above - corner, simplified. Ties go to left, then above. For
// 10, 20 and 12 they are 8, 2 and 6, so above wins.
int paeth_predictor(int left, int above, int corner) {
  const int to_left = std::abs(above - corner);
  const int to_above = std::abs(left - corner);
  const int to_corner = std::abs(left + above - 2 * corner);
  const int nearer = to_above <= to_corner ? above : corner;
  return to_left <= std::min(to_above, to_corner) ? left : nearer;
}

// Adds predict(left, above, upper left) to each byte. Only the two ends of a row need bounds checks.
template <typename Predictor>
void add_prediction(MutableByteView row, ByteView previous, std::size_t distance, Predictor predict) {
  const auto above = [&](std::size_t i) { return i < previous.size() ? previous[i] : 0; };
  const std::size_t covered = std::min(row.size(), previous.size());
  std::size_t i = 0;
  // The first pixel has no left neighbour.
  for (; i < std::min(distance, row.size()); ++i) row[i] += predict(0, above(i), 0);
  for (; i < covered; ++i) row[i] += predict(row[i - distance], previous[i], previous[i - distance]);
  // Past the end of `previous`, the upper left byte can still lie inside it.
  for (; i < row.size(); ++i) row[i] += predict(row[i - distance], 0, above(i - distance));
}

}  // namespace

Status png_unfilter_row(MutableByteView row, ByteView previous, std::size_t bytes_per_pixel,
                        std::uint8_t filter_type) {
  const auto undo = [&](auto predict) {
    add_prediction(row, previous, bytes_per_pixel, predict);
    return Status{};
  };
  switch (static_cast<Filter>(filter_type)) {
    case Filter::none: return {};
    case Filter::sub: return undo([](int left, int, int) { return left; });
    case Filter::up: return undo([](int, int above, int) { return above; });
    case Filter::average: return undo([](int left, int above, int) { return (left + above) / 2; });
    case Filter::paeth: return undo([](int a, int b, int c) { return paeth_predictor(a, b, c); });
  }
  if (row.empty()) return {};
  return fail("Invalid PNG filter");
}

}  // namespace vexa::codecs
