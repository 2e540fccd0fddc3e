/*
 * Inverts affine transforms and finds the bounding boxes of transformed rectangles.
 */
#include "base/geometry.h"

namespace vexa {

bool Matrix::is_finite() const {
  return std::ranges::all_of(to_array(), [](double value) { return std::isfinite(value); });
}

std::optional<Matrix> Matrix::inverse() const {
  const double det = determinant();
  if (det == 0 || !std::isfinite(det)) return std::nullopt;
  const Matrix result{d / det, -b / det, -c / det, a / det, (c * f - d * e) / det, (b * e - a * f) / det};
  // A tiny determinant passes the test above, yet dividing by it can still overflow.
  if (!result.is_finite()) return std::nullopt;
  return result;
}

Rect Rect::transformed(const Matrix& matrix) const {
  const Point first = matrix.apply({x0, y0});
  // Starts from a real corner; starting from zeros would always draw the origin into the box.
  Rect box{first.x, first.y, first.x, first.y};
  for (const Point corner : corners()) {
    const Point p = matrix.apply(corner);
    box = {std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x), std::max(box.y1, p.y)};
  }
  return box;
}

}  // namespace vexa
