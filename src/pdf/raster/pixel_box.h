#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/arithmetic.h"
#include "base/geometry.h"

namespace vexa::pdf {

// No canvas is wider or higher, so that positions on it fit an int with room to spare, also in samples.
inline constexpr int max_canvas_side = 1 << 26;

// The columns from x0 up to x1 of the rows from y0 up to y1.
struct PixelBox {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;

  constexpr bool empty() const { return x0 >= x1 || y0 >= y1; }
  constexpr std::size_t width() const { return empty() ? 0 : x1 - x0; }
  constexpr std::size_t height() const { return empty() ? 0 : y1 - y0; }
  constexpr bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// An empty result is all zeros.
constexpr PixelBox intersect(const PixelBox& p, const PixelBox& q) {
  const PixelBox box{std::max(p.x0, q.x0), std::max(p.y0, q.y0), std::min(p.x1, q.x1), std::min(p.y1, q.y1)};
  return box.empty() ? PixelBox{} : box;
}

// The pixels of `limit` that a normalised rectangle touches.
inline PixelBox enclosing_pixels(const Rect& rect, const PixelBox& limit) {
  return intersect(limit,
                   {saturating_cast<int>(std::floor(rect.x0)), saturating_cast<int>(std::floor(rect.y0)),
                    saturating_cast<int>(std::ceil(rect.x1)), saturating_cast<int>(std::ceil(rect.y1))});
}

}  // namespace vexa::pdf
