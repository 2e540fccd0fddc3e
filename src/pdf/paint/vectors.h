// Points taken as directions and distances.
#pragma once

#include "base/geometry.h"

namespace vexa::pdf {

constexpr double dot(Point u, Point v) { return u.x * v.x + u.y * v.y; }
constexpr double cross(Point u, Point v) { return u.x * v.y - u.y * v.x; }
constexpr Point left_normal(Point v) { return {-v.y, v.x}; }
inline double length(Point v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Nothing for a vector whose length is zero or not finite.
inline std::optional<Point> unit_vector(Point v) {
  const double size = length(v);
  if (size == 0 || !std::isfinite(size)) return std::nullopt;
  return Point{v.x / size, v.y / size};
}

// These two ignore the translation. The second needs a determinant other than zero.
constexpr Point map_vector(const Matrix& m, Point v) {
  return {m.a * v.x + m.c * v.y, m.b * v.x + m.d * v.y};
}
constexpr Point unmap_vector(const Matrix& m, Point v) {
  return {(m.d * v.x - m.c * v.y) / m.determinant(), (m.a * v.y - m.b * v.x) / m.determinant()};
}

}  // namespace vexa::pdf
