// Decoded pixels: 8 bits to a sample, rows from top to bottom with no gaps between them.
#pragma once

#include <cstdint>

#include "base/bytes.h"

namespace vexa::ocr {

// The value is the number of bytes to a pixel. Alpha is straight.
enum class PixelLayout : std::uint8_t { gray = 1, rgb = 3, rgba = 4 };

constexpr std::size_t bytes_per_pixel(PixelLayout layout) { return static_cast<std::size_t>(layout); }

struct ImageSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  std::uint64_t pixel_count() const { return std::uint64_t{width} * height; }
  bool operator==(const ImageSize&) const = default;
};

// `pixels` holds exactly size.height rows.
struct ImageView {
  ImageSize size;
  PixelLayout layout = PixelLayout::gray;
  ByteView pixels;

  std::size_t row_bytes() const { return size.width * bytes_per_pixel(layout); }
  ByteView row(std::size_t y) const { return pixels.subspan(y * row_bytes(), row_bytes()); }
};

struct Image {
  ImageSize size;
  PixelLayout layout = PixelLayout::gray;
  Bytes pixels;

  // All samples are zero. The caller has charged the size to a limit.
  static Image blank(ImageSize size, PixelLayout layout);
  static Image copy_of(const ImageView& view) { return {view.size, view.layout, to_bytes(view.pixels)}; }

  ImageView view() const { return {size, layout, pixels}; }
  MutableByteView row(std::size_t y) {
    const std::size_t length = view().row_bytes();
    return MutableByteView(pixels).subspan(y * length, length);
  }
};

// Colour becomes gray by its ITU-R BT.709 luminance. Alpha is dropped, or added as opaque. An image that has
// the layout already is returned as it is.
Image convert_image(Image image, PixelLayout layout);

// Composites an RGBA image onto white, in its own buffer, giving RGB. Other layouts are returned as they are.
Image flatten_alpha_on_white(Image image);

}  // namespace vexa::ocr
