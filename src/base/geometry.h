// Points, affine transforms, rectangles and outlines in the plane.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace vexa {

// A turn in whole degrees as one from 0 to 359, the way a page's /Rotate is read.
constexpr int reduce_degrees(std::int64_t degrees) { return static_cast<int>((degrees % 360 + 360) % 360); }

struct Point {
  double x = 0;
  double y = 0;

  bool is_finite() const { return std::isfinite(x) && std::isfinite(y); }
  bool operator==(const Point&) const = default;
};

constexpr Point operator+(Point p, Point q) { return {p.x + q.x, p.y + q.y}; }
constexpr Point operator-(Point p, Point q) { return {p.x - q.x, p.y - q.y}; }
constexpr Point operator*(Point p, double factor) { return {p.x * factor, p.y * factor}; }

// The transform [a b c d e f] of ISO 32000-1, 8.3.3. The default is the identity.
struct Matrix {
  double a = 1;
  double b = 0;
  double c = 0;
  double d = 1;
  double e = 0;
  double f = 0;

  static constexpr Matrix translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static constexpr Matrix scaling(double x, double y) { return {x, 0, 0, y, 0, 0}; }

  constexpr Point apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  constexpr double determinant() const { return a * d - b * c; }
  constexpr std::array<double, 6> to_array() const { return {a, b, c, d, e, f}; }
  bool is_finite() const;

  // Nothing when the determinant is zero or the inverse is not finite.
  std::optional<Matrix> inverse() const;

  bool operator==(const Matrix&) const = default;
};

// The transform that applies `first`, then `second`.
constexpr Matrix concat_matrix(const Matrix& first, const Matrix& second) {
  return {first.a * second.a + first.b * second.c,
          first.a * second.b + first.b * second.d,
          first.c * second.a + first.d * second.c,
          first.c * second.b + first.d * second.d,
          first.e * second.a + first.f * second.c + second.e,
          first.e * second.b + first.f * second.d + second.f};
}

// Two opposite corners, in whichever order they were given until normalized() sorts them.
struct Rect {
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;

  constexpr double width() const { return x1 - x0; }
  constexpr double height() const { return y1 - y0; }
  constexpr std::array<Point, 4> corners() const { return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}}; }
  constexpr Rect normalized() const {
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
  }
  bool is_finite() const { return Point{x0, y0}.is_finite() && Point{x1, y1}.is_finite(); }

  // The bounding box of the transformed corners.
  Rect transformed(const Matrix& matrix) const;

  bool operator==(const Rect&) const = default;
};

// The common part of two normalised rectangles; its width or height is not positive when there is none.
constexpr Rect intersect(const Rect& p, const Rect& q) {
  return {std::max(p.x0, q.x0), std::max(p.y0, q.y0), std::min(p.x1, q.x1), std::min(p.y1, q.y1)};
}

// One step of an outline. A move and a line use points[0]; a cubic curve has its two controls, then its end.
struct OutlineElement {
  enum class Kind { move_to, line_to, curve_to };

  Kind kind = Kind::move_to;
  std::array<Point, 3> points{};

  bool operator==(const OutlineElement&) const = default;
};

// Contours that each begin with a move and are implicitly closed.
using Outline = std::vector<OutlineElement>;

}  // namespace vexa
