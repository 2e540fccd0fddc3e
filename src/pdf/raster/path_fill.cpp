/*
 * Fills a path with one colour by counting, for each pixel, how many sample points lie inside it.
 * The scan converter yields spans of samples line by line; these are gathered into one row of
 * counts, and the painter turns counts, clip coverage and paint alpha into composited pixels. One
 * buffer of counts serves every row, so it has to be zero again before the next row is counted.
 * Work is charged as the rows go by, which lets a costly path stop early.
 */
#include "pdf/raster/path_fill.h"

#include "pdf/paint/color_bytes.h"

namespace vexa::pdf {
namespace {

// Counts and coverages are examined a word at a time where they do not change.
constexpr std::size_t word_size = sizeof(std::uint64_t);
// The multiplication copies the byte into all eight places without carries; 255 gives a word of
// all ones.
constexpr std::uint64_t in_every_byte(std::uint8_t value) { return value * 0x0101010101010101ULL; }

constexpr auto byte_fractions = [] {
  std::array<double, 256> fractions{};
  for (std::size_t value = 0; value < fractions.size(); ++value) fractions[value] = value / 255.0;
  return fractions;
}();

// Colours are not premultiplied, so the sum is divided by the total alpha. Half-transparent red on
// an empty pixel has kept 0 and total 0.5, and stays full red at half alpha. The alpha must be
// above zero, or the total could be zero.
Pixel composite_normal(Pixel pixel, const Rgb& color, double alpha) {
  const double kept = byte_fractions[pixel.alpha] * (1 - alpha);
  const double total = alpha + kept;
  const auto mix = [&](std::uint8_t below, double above) {
    const double sum = kept * byte_fractions[below] + alpha * above;
    return to_byte(total == 1 ? sum : sum / total);
  };
  return {mix(pixel.red, color[0]), mix(pixel.green, color[1]), mix(pixel.blue, color[2]), to_byte(total)};
}

class RunPainter {
 public:
  explicit RunPainter(const SolidPaint& paint) : paint_(paint), opaque_(make_pixel(to_rgb8(paint.color))) {}

  // `counts` holds the number of samples inside the path for each pixel of the run.
  void paint(const PixelRun& run, std::span<const std::uint8_t> counts) {
    const bool replaces = run.is_plain() && paint_.alpha == 1;
    std::size_t i = 0;
    for (; i + word_size <= counts.size(); i += word_size) {
      const auto inside = load_le<std::uint64_t>(&counts[i]);
      const auto unclipped = load_le<std::uint64_t>(&run.coverage[i]);
      // One test passes over eight pixels that have no samples inside or are wholly clipped away.
      if (inside == 0 || unclipped == 0) continue;
      // With every sample inside and nothing clipped, alpha is 1 throughout the word, so
      // paint_pixel would store the same opaque pixel eight times.
      if (replaces && inside == in_every_byte(samples_per_pixel) && unclipped == in_every_byte(255)) {
        std::fill_n(&run.pixels[i], word_size, opaque_);
        if (!run.shape.empty()) std::fill_n(&run.shape[i], word_size, 1.0);
      } else {
        for (std::size_t k = i; k < i + word_size; ++k) paint_pixel(run, k, counts[k]);
      }
    }
    for (; i < counts.size(); ++i) paint_pixel(run, i, counts[i]);
  }

 private:
  void paint_pixel(const PixelRun& run, std::size_t i, int count) {
    // Without antialiasing, a pixel is painted in full once half its samples are inside, and
    // otherwise not at all.
    if (!paint_.antialias) count = count >= samples_per_pixel / 2 ? samples_per_pixel : 0;
    if (count == 0) return;
    const double inside = count / double{samples_per_pixel};
    const double alpha = byte_fractions[run.coverage[i]] * inside * paint_.alpha * run.mask(i);
    if (alpha == 0) return;
    run.add_shape(i, alpha);
    Pixel& pixel = run.pixels[i];
    if (run.blend_mode != BlendMode::normal) {
      blend_composite_pixel(run.blend_mode, pixel, paint_.color, alpha);
    } else if (alpha == 1) {
      pixel = opaque_;
    } else {
      const Pixel below = run.onto_white ? flattened_onto_white(pixel) : pixel;
      // Alpha is not zero here, so the initial value of last_ cannot match before a result has
      // been computed.
      if (alpha != last_.alpha || below != last_.below) {
        last_ = {below, alpha, composite_normal(below, paint_.color, alpha)};
      }
      pixel = last_.result;
    }
  }

  SolidPaint paint_;
  Pixel opaque_;

  // A translucent fill meets the same pixel again and again.
  struct {
    Pixel below;
    double alpha = 0;
    Pixel result;
  } last_;
};

// Counts the samples of the converter's next row of pixels, and gives the span that encloses them.
Span count_row(ScanConverter& converter, std::span<std::uint8_t> counts) {
  const PixelBox& box = converter.box();
  // Starts out empty and stays so if no line has a span. Only the first and last span of a line
  // are compared, so spans must come in order from left to right.
  Span all{box.x1 * samples_per_side, 0};
  for (int line = 0; line < samples_per_side; ++line) {
    const std::span<const Span> spans = converter.next_line();
    if (spans.empty()) continue;
    all = {std::min(all.begin, spans.front().begin), std::max(all.end, spans.back().end)};
    for (const Span span : spans) count_samples(counts.data(), box.x0, span);
  }
  return all;
}

}  // namespace

Status fill_path(RasterCanvas& canvas, const Path& path, FillRule rule, const SolidPaint& paint) {
  WorkBudget& work = canvas.work();
  ScanConverter converter =
      TRY(ScanConverter::create(path, rule, Sampling::fill, canvas.visible_box(), work));
  const PixelBox box = converter.box();
  TRY(work.charge(saturating_mul(box.width() + converter.edge_count(), box.height())));

  RunPainter painter(paint);
  std::vector<std::uint8_t> counts(box.width());
  for (int y = box.y0; y < box.y1; ++y) {
    const Span samples = count_row(converter, counts);
    TRY(work.pace(1 + samples_per_pixel * converter.crossing_count()));
    if (samples.begin >= samples.end) continue;
    const int x0 = samples.begin / samples_per_side;
    // Ends are exclusive in samples and in pixels. With four samples to a side, samples 5 up to 9
    // touch pixels 1 and 2, so x0 is 1 and x1 is 3.
    const int x1 = (samples.end - 1) / samples_per_side + 1;
    const std::span<std::uint8_t> touched = std::span(counts).subspan(x0 - box.x0, x1 - x0);
    painter.paint(TRY(canvas.run(x0, x1, y)), touched);
    // Clearing the touched part is enough, as nothing was counted outside it.
    std::ranges::fill(touched, std::uint8_t{0});
  }
  return {};
}

std::optional<Rect> snap_thin_rectangle(const Path& path) {
  const std::optional<Rect> rect = as_upright_rectangle(path);
  if (!rect || (rect->width() >= 1 && rect->height() >= 1)) return std::nullopt;
  // Halves go up on both sides of zero, unlike with std::round, so a rectangle snaps the same way
  // wherever it lies.
  const auto nearest = [](double position) { return std::floor(position + 0.5); };
  const double x0 = nearest(rect->x0);
  const double y0 = nearest(rect->y0);
  // A side that rounds to nothing is widened to one pixel: 10.6 to 10.9 becomes 11 to 12. The
  // longer side is rounded as well.
  return Rect{x0, y0, std::max(nearest(rect->x1), x0 + 1), std::max(nearest(rect->y1), y0 + 1)};
}

}  // namespace vexa::pdf
