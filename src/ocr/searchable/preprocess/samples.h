// What the preprocessing steps share.
#pragma once

#include "base/arithmetic.h"
#include "ocr/image/image.h"

namespace vexa::ocr {

inline Image without_alpha(Image image) {
  if (image.layout != PixelLayout::rgba) return image;
  return convert_image(std::move(image), PixelLayout::rgb);
}

// Halves round up, and what lies outside 0 to 255 goes to the nearer end. From a half on, adding a half and
// truncating gives the nearest integer; just below a half the sum itself rounds to 1, so that range is apart.
inline std::uint8_t round_to_sample(double value) {
  return value < 0.5 ? 0 : saturating_cast<std::uint8_t>(value + 0.5);
}

// The values at the corners of a unit square.
struct Corners {
  double top_left;
  double top_right;
  double bottom_left;
  double bottom_right;

  double interpolate(double x, double y) const {
    return top_left * (1 - x) * (1 - y) + top_right * x * (1 - y) + bottom_left * (1 - x) * y +
           bottom_right * x * y;
  }
};

}  // namespace vexa::ocr
