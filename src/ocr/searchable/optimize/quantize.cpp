/*
 * Turns an image into one index byte per pixel plus a table of colours, or gives nothing when the
 * error grows too large. An evenly spaced sample of the pixels yields the palette, then a pass
 * over the pixels looks up the nearest colour for each and adds up the error. The quality drives
 * both the palette size and the error limit.
 */
#include "ocr/searchable/optimize/quantize.h"

#include "base/arithmetic.h"
#include "ocr/searchable/optimize/palette.h"

namespace vexa::ocr {
namespace {

constexpr std::uint64_t max_sampled_pixels = 65'536;
constexpr std::uint64_t pixels_between_polls = 4096;

Rgb color_at(const ImageView& image, std::size_t pixel) {
  if (image.layout == PixelLayout::gray)
    return {image.pixels[pixel], image.pixels[pixel], image.pixels[pixel]};
  return {image.pixels[3 * pixel], image.pixels[3 * pixel + 1], image.pixels[3 * pixel + 2]};
}

std::vector<Rgb> sample_colors(const ImageView& image) {
  // Rounding up keeps the samples to 65,536 at most: 100,000 pixels give a step of 2 and 50,000
  // samples.
  const std::uint64_t step = ceil_div(image.size.pixel_count(), max_sampled_pixels);
  std::vector<Rgb> samples;
  for (std::size_t i = 0; i < image.size.pixel_count(); i += step) samples.push_back(color_at(image, i));
  return samples;
}

// Quality 1 gives 18 colours and 100 gives 256, the most that a one-byte index can tell apart.
std::size_t palette_size_for(unsigned quality) { return 16 + quality * 240 / 100; }

// Of the squared differences, summed over three channels and all pixels.
std::uint64_t allowed_error(std::uint64_t pixels, unsigned quality) {
  // At quality 90 the loss is 10, so each pixel adds 100 * 3 / 25 = 12 to the limit, a root mean
  // square of 2 levels per channel.
  const std::uint64_t loss = 100 - quality;
  return saturating_mul(pixels, loss * loss, 3) / 25;
}

unsigned squared_difference(Rgb first, Rgb second) {
  const int red = first[0] - second[0];
  const int green = first[1] - second[1];
  const int blue = first[2] - second[2];
  return red * red + green * green + blue * blue;
}

}  // namespace

Result<std::optional<IndexedPixels>> quantize_to_palette(const ImageView& image, unsigned quality,
                                                         const StopTest& stop) {
  const std::vector<Rgb> palette = TRY(choose_palette(sample_colors(image), palette_size_for(quality), stop));
  const std::uint64_t pixels = image.size.pixel_count();
  const std::uint64_t error_limit = allowed_error(pixels, quality);
  PaletteSearch search(palette);
  IndexedPixels result{.indices = Bytes(pixels)};
  std::uint64_t error = 0;
  for (std::size_t i = 0; i < pixels; ++i) {
    if (i % pixels_between_polls == 0) TRY(stop());
    const Rgb color = color_at(image, i);
    const std::uint8_t index = search.nearest(color);
    result.indices[i] = index;
    error += squared_difference(color, palette[index]);
    // The sum never shrinks, so there is no point in going on. With a limit of 0, the first
    // inexact pixel ends the attempt.
    if (error > error_limit) return std::optional<IndexedPixels>();
  }
  for (const Rgb& color : palette)
    append(result.lookup, ByteView(color).first(bytes_per_pixel(image.layout)));
  return std::optional(std::move(result));
}

}  // namespace vexa::ocr
