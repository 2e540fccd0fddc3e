/*
 * Turns a stored picture into the shown one with a single linear formula for all orientations.
 * placement picks an origin and two strides; orient_image then reads the stored pixels in order
 * and writes each to its computed place in a new buffer. image_orientation and exif_orientation
 * supply the enum value from a tag or from Exif data.
 */
#include "ocr/image/image_orientation.h"

#include <algorithm>

#include "codecs/exif.h"

namespace vexa::ocr {
namespace {

// Where the stored pixel (x, y) goes in the shown picture, counted in pixels: origin + x * across + y * down.
struct Placement {
  std::ptrdiff_t origin = 0;
  std::ptrdiff_t across = 0;
  std::ptrdiff_t down = 0;
};

// For a stored picture of 3 by 2, right_top gives {1, 2, -1}. Pixel (0, 0) goes to 1, the end of
// the first shown row of two, and pixel (2, 1) to 1 + 4 - 1 = 4, the start of the last.
Placement placement(ImageSize stored, ImageOrientation orientation) {
  using enum ImageOrientation;
  const auto width = static_cast<std::ptrdiff_t>(stored.width);
  const auto height = static_cast<std::ptrdiff_t>(stored.height);
  // In the shown picture a row is `width` pixels long, or `height` when the sides swap.
  switch (orientation) {
    case top_left: return {0, 1, width};
    case top_right: return {width - 1, -1, width};
    case bottom_right: return {width * height - 1, -1, -width};
    case bottom_left: return {(height - 1) * width, 1, -width};
    case left_top: return {0, height, 1};
    case right_top: return {height - 1, height, -1};
    case right_bottom: return {width * height - 1, -height, -1};
    case left_bottom: return {(width - 1) * height, -height, 1};
  }
  return {};
}

}  // namespace

std::optional<ImageOrientation> image_orientation(std::uint32_t value) {
  if (value < 1 || value > 8) return std::nullopt;
  return static_cast<ImageOrientation>(value);
}

std::optional<ImageOrientation> exif_orientation(ByteView exif) {
  const std::optional<std::uint8_t> value = codecs::read_exif(exif).orientation;
  return value ? image_orientation(*value) : std::nullopt;
}

Result<Image> orient_image(const ImageView& image, ImageOrientation orientation, const StopTest& stop) {
  Image shown = Image::blank(shown_size(image.size, orientation), image.layout);
  const Placement place = placement(image.size, orientation);
  const std::size_t step = bytes_per_pixel(image.layout);
  StopPacer pacer(stop);
  for (std::size_t y = 0; y < image.size.height; ++y) {
    TRY(pacer.advance(image.size.width));
    const std::uint8_t* from = image.row(y).data();
    std::ptrdiff_t to = place.origin + static_cast<std::ptrdiff_t>(y) * place.down;
    // `to` must stay signed: with top_right it is -1 after the first row, and it is converted only
    // for pixels that exist.
    for (std::size_t x = 0; x < image.size.width; ++x, from += step, to += place.across)
      std::copy_n(from, step, &shown.pixels[static_cast<std::size_t>(to) * step]);
  }
  return shown;
}

}  // namespace vexa::ocr
