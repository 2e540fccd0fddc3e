/*
 * Produces a scaled picture one requested row at a time. Creation picks copying, box averaging or
 * bilinear interpolation from the ratio of the sizes and, for the last two, tabulates which source
 * pixels each column and row of the window draws on. Fetching a row combines those pixels in a
 * buffer that the next fetch overwrites. A mask is scaled by a second resampler with the same
 * target and laid over the image's rows as alpha, while a stencil's rows keep their alpha and take
 * one colour.
 */
#include "pdf/raster/image_scaler.h"

namespace vexa::pdf {
namespace {

// Between equal values there is nothing to compute, and rounding must not darken them.
std::uint8_t mix(std::uint8_t first, std::uint8_t second, double weight) {
  return first == second ? first : saturating_cast<std::uint8_t>(first * (1 - weight) + second * weight);
}

Pixel mix(Pixel first, Pixel second, double weight) {
  if (first == second) return first;
  return {mix(first.red, second.red, weight), mix(first.green, second.green, weight),
          mix(first.blue, second.blue, weight), mix(first.alpha, second.alpha, weight)};
}

// Divides sums of bytes by their number. The reciprocal is rounded up, so that equal bytes keep their value.
class Averager {
 public:
  void set_count(std::uint64_t count) {
    if (count != count_) reciprocal_ = ceil_div(std::uint64_t{1} << shift, count);
    count_ = count;
  }

  std::uint8_t operator()(std::uint64_t sum) const {
    // The sum is at most 255 times the count, so the product is about 255 * 2^55 at most and fits
    // in 64 bits. Three bytes of 200 sum to 600; a reciprocal rounded down would make 199 of them.
    return static_cast<std::uint8_t>(sum * reciprocal_ >> shift);
  }

 private:
  static constexpr int shift = 55;

  std::uint64_t count_ = 0;
  std::uint64_t reciprocal_ = 0;
};

}  // namespace

Result<Resampler> Resampler::create(const DecodedImage& image, const ScaleTarget& target, WorkBudget& work) {
  const double x_step = 1.0 * image.width / target.width;
  const double y_step = 1.0 * image.height / target.height;
  const PixelBox& window = target.window;
  // At equal sizes row() hands out spans of the image itself, so no tables or buffers are set up.
  if (x_step == 1 && y_step == 1) return Resampler(image, window, Method::copy, work.pool());

  // Enlarged four times or more, an image shows its pixels unless it asks not to.
  const bool smooth = !image.image_mask && std::max(x_step, y_step) <= 1 &&
                      (image.interpolate || std::min(x_step, y_step) > 0.25);
  // One reduced axis is enough to rule out interpolation. Scaled from 100 to 300 pixels on both
  // sides, an image has steps of 1/3 and is smoothed; at 400 the step is exactly 0.25 and pixels
  // are repeated, unless it asks for interpolation.
  Resampler resampler(image, window, smooth ? Method::bilinear : Method::box, work.pool());
  const std::size_t positions = window.width() + window.height();
  TRY(work.pace(positions));
  // Covers both tables and three rows of pixels, namely the output and the two widened rows,
  // before they are allocated.
  TRY(resampler.memory_.resize(positions * sizeof(Source) + 3 * window.width() * sizeof(Pixel)));
  resampler.columns_ = resampler.axis_sources(image.width, target.width, window.x0, window.x1);
  resampler.rows_ = resampler.axis_sources(image.height, target.height, window.y0, window.y1);
  resampler.output_.resize(window.width());
  return resampler;
}

std::vector<Resampler::Source> Resampler::axis_sources(std::size_t source_size, int size, int begin,
                                                       int end) const {
  std::vector<Source> sources(end - begin);
  const double step = 1.0 * source_size / size;
  double position = begin * step;
  std::uint64_t index = begin;
  for (Source& source : sources) {
    if (method_ == Method::bilinear) {
      // The last source pixel has no successor and is paired with itself, so no read passes the
      // end.
      const auto whole = saturating_cast<std::size_t>(position);
      source = {std::min(whole, source_size - 1), std::min(whole + 1, source_size - 1), position - whole};
    } else if (std::cmp_greater(source_size, size)) {
      // Boxes meet without gap or overlap, and each holds at least one pixel because the source is
      // larger. Ten pixels reduced to four give 0-2, 2-5, 5-7 and 7-10, ends exclusive.
      source = {index * source_size / size, (index + 1) * source_size / size};
    } else {
      // A box of a single pixel: two pixels enlarged to five are drawn as 0, 0, 1, 1, 1.
      const std::size_t after = ceil_div((index + 1) * source_size, size);
      source = {after - 1, after};
    }
    position += step;
    ++index;
  }
  return sources;
}

const Pixel* Resampler::source_row(std::size_t y) const {
  return reinterpret_cast<const Pixel*>(image_->pixels.data()) + y * image_->width;
}

Result<std::span<const Pixel>> Resampler::row(int x0, int x1, int y, WorkBudget& work) {
  const std::size_t count = x1 - x0;
  if (method_ == Method::copy) return std::span(source_row(y) + x0, count);

  // The tables begin at the window's corner, so positions are taken relative to it. The range must
  // not be empty, since its first and last columns are read below.
  const std::span<const Source> columns = std::span(columns_).subspan(x0 - window_.x0, count);
  const Source& rows = rows_[y - window_.y0];
  if (method_ == Method::box) {
    // The cost is the number of source pixels read, or of output pixels where enlarging makes
    // those more.
    TRY(work.charge(std::max(count, columns.back().second - columns.front().first) *
                    (rows.second - rows.first)));
    average_row(columns, rows);
  } else {
    interpolate_row(columns, rows);
  }
  return std::span<const Pixel>(output_).first(count);
}

void Resampler::average_row(std::span<const Source> columns, const Source& rows) {
  const Pixel* const top = source_row(rows.first);
  const std::size_t height = rows.second - rows.first;
  const std::size_t stride = image_->width;
  Averager average;
  Pixel* output = output_.data();
  for (const Source& column : columns) {
    const std::size_t count = (column.second - column.first) * height;
    if (count == 1) {
      *output++ = top[column.first];
      continue;
    }
    std::array<std::uint64_t, 4> sums{};
    for (std::size_t y = 0; y < height; ++y) {
      for (std::size_t x = column.first; x < column.second; ++x) {
        const Pixel& pixel = top[y * stride + x];
        sums = {sums[0] + pixel.red, sums[1] + pixel.green, sums[2] + pixel.blue, sums[3] + pixel.alpha};
      }
    }
    average.set_count(count);
    *output++ = {average(sums[0]), average(sums[1]), average(sums[2]), average(sums[3])};
  }
}

std::span<const Pixel> Resampler::widened_row(std::size_t y, std::span<const Source> columns) {
  // Neighbouring source rows differ in parity, so the two rows of a pair do not evict each other.
  // Going from rows 4 and 5 to 5 and 6, row 5 is reused and 6 replaces 4. The column pointer and
  // length identify the requested range, so columns_ must not change after creation.
  WidenedRow& row = widened_[y % 2];
  if (row.y != y || row.columns != columns.data() || row.pixels.size() != columns.size()) {
    row.y = y;
    row.columns = columns.data();
    row.pixels.resize(columns.size());
    std::ranges::transform(columns, row.pixels.begin(), [source = source_row(y)](const Source& column) {
      return mix(source[column.first], source[column.second], column.weight);
    });
  }
  return row.pixels;
}

void Resampler::interpolate_row(std::span<const Source> columns, const Source& rows) {
  const std::span<const Pixel> top = widened_row(rows.first, columns);
  const std::span<const Pixel> bottom = widened_row(rows.second, columns);
  std::ranges::transform(top, bottom, output_.begin(),
                         [&](Pixel upper, Pixel lower) { return mix(upper, lower, rows.weight); });
}

Result<ImageScaler> ImageScaler::create(const ImagePaint& paint, const ScaleTarget& target,
                                        WorkBudget& work) {
  ImageScaler scaler(TRY(Resampler::create(paint.image, target, work)));
  if (paint.image.image_mask) {
    scaler.stencil_color_ = paint.stencil_color;
  } else if (paint.mask != nullptr) {
    scaler.mask_ = TRY(Resampler::create(*paint.mask, target, work));
  }
  return scaler;
}

Result<std::span<const Pixel>> ImageScaler::row(int x0, int x1, int y, WorkBudget& work) {
  const std::span<const Pixel> pixels = TRY(image_.row(x0, x1, y, work));
  if (!stencil_color_ && !mask_) return pixels;

  // The scaled row is read-only and may lie in the image itself, so changes go into a copy.
  output_.assign(pixels.begin(), pixels.end());
  if (stencil_color_) {
    const Rgb8 color = *stencil_color_;
    for (Pixel& pixel : output_) pixel = make_pixel(color, pixel.alpha);
  } else {
    const std::span<const Pixel> mask = TRY(mask_->row(x0, x1, y, work));
    for (std::size_t i = 0; i < mask.size(); ++i) output_[i].alpha = mask[i].red;
  }
  return output_;
}

}  // namespace vexa::pdf
