// The pixels that the image writers take.
#pragma once

#include "base/arithmetic.h"
#include "base/bytes.h"
#include "base/result.h"

namespace vexa::codecs {

// Borrowed rows from top to bottom, four bytes to a pixel, with straight alpha.
struct RgbaView {
  std::size_t width = 0;
  std::size_t height = 0;
  ByteView pixels;

  ByteView row(std::size_t y) const { return pixels.subspan(y * width * 4, width * 4); }

  Status validate() const {
    if (width == 0) return fail("image has no width");
    if (saturating_mul(width, height, 4) > pixels.size()) return fail("image lacks pixels");
    return {};
  }
};

enum class ColorMode { rgb, gray, mono };

// In dots per inch.
struct Resolution {
  double x = 72;
  double y = 72;
};

// ITU-R BT.601. Rounding makes it fall just short of some neutral grays, 128 among them.
constexpr double luma(double red, double green, double blue) {
  return 0.299 * red + 0.587 * green + 0.114 * blue;
}

// The luma, with halves rounded up.
constexpr std::uint8_t gray_value(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  const double exact = luma(red, green, blue);
  const int whole = saturating_cast<int>(exact);
  return static_cast<std::uint8_t>(exact - whole >= 0.5 ? whole + 1 : whole);
}

}  // namespace vexa::codecs
