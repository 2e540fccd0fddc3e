#pragma once

#include "base/geometry.h"

namespace vexa::pdf {

// Continues an outline that is not empty with the cubic that equals a quadratic Bézier curve.
inline void append_quadratic(Outline& outline, Point control, Point end) {
  const OutlineElement& last = outline.back();
  const Point start = last.points[last.kind == OutlineElement::Kind::curve_to ? 2 : 0];
  constexpr double two_thirds = 2.0 / 3;
  outline.push_back({OutlineElement::Kind::curve_to,
                     {start + (control - start) * two_thirds, end + (control - end) * two_thirds, end}});
}

}  // namespace vexa::pdf
