/*
 * Allocates 8-bit images and converts them between gray, RGB and RGBA, or blends alpha into white.
 */
#include "ocr/image/image.h"

namespace vexa::ocr {
namespace {

constexpr std::uint8_t luminance(unsigned red, unsigned green, unsigned blue) {
  // The weights add up to 10000 and 5000 rounds to nearest: white stays 255, pure green gives 182.
  return (2126 * red + 7152 * green + 722 * blue + 5000) / 10000;
}

}  // namespace

Image Image::blank(ImageSize size, PixelLayout layout) {
  return {size, layout, Bytes(size.pixel_count() * bytes_per_pixel(layout))};
}

Image convert_image(Image image, PixelLayout layout) {
  if (image.layout == layout) return image;
  Image converted = Image::blank(image.size, layout);
  const std::size_t step = bytes_per_pixel(image.layout);
  // With a step of 0, a gray pixel is read as its own red, green and blue.
  const std::size_t channel_step = image.layout == PixelLayout::gray ? 0 : 1;
  std::uint8_t* out = converted.pixels.data();
  for (std::size_t i = 0; i < image.pixels.size(); i += step) {
    const std::uint8_t red = image.pixels[i];
    const std::uint8_t green = image.pixels[i + channel_step];
    const std::uint8_t blue = image.pixels[i + 2 * channel_step];
    if (layout == PixelLayout::gray) {
      *out++ = luminance(red, green, blue);
      continue;
    }
    *out++ = red;
    *out++ = green;
    *out++ = blue;
    if (layout == PixelLayout::rgba) *out++ = 255;
  }
  return converted;
}

Image flatten_alpha_on_white(Image image) {
  if (image.layout != PixelLayout::rgba) return image;
  std::uint8_t* const pixels = image.pixels.data();
  const std::size_t count = image.size.pixel_count();
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned alpha = pixels[4 * i + 3];
    for (std::size_t channel = 0; channel < 3; ++channel) {
      // Writing at 3 * i never overtakes reading at 4 * i, so one buffer is enough. Black with
      // alpha 128 gives (127 * 255 + 127) / 255 = 127.
      pixels[3 * i + channel] = (pixels[4 * i + channel] * alpha + (255 - alpha) * 255 + 127) / 255;
    }
  }
  image.pixels.resize(3 * count);
  image.layout = PixelLayout::rgb;
  return image;
}

}  // namespace vexa::ocr
