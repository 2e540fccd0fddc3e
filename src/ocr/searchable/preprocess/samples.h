// What the preprocessing steps share.
#pragma once

#include "base/arithmetic.h"
#include "ocr/image/image.h"

namespace vexa::ocr {

inline Image without_alpha(Image image) {
  if (image.layout != PixelLayout::rgba) return image;
  return convert_image(std::move(image), PixelLayout::rgb);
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
