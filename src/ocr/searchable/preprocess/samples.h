// What the preprocessing steps share.
#pragma once

#include <algorithm>

#include "ocr/image/image.h"

namespace vexa::ocr {

inline Image without_alpha(Image image) {
  if (image.layout != PixelLayout::rgba) return image;
  return convert_image(std::move(image), PixelLayout::rgb);
}

// For a finite value that is not negative. Halves round up.
inline std::uint8_t round_to_sample(double value) {
  return static_cast<std::uint8_t>(std::min(value + 0.5, 255.0));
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
