// Axial and radial shadings (ISO 32000-1, 8.7.4.5.3 and 8.7.4.5.4).
#pragma once

#include <optional>
#include <vector>

#include "base/geometry.h"
#include "pdf/color/color_space.h"
#include "pdf/color/function.h"

namespace vexa::pdf {

struct Shading {
  enum class Kind { axial, radial };

  Kind kind = Kind::axial;
  ColorSpace color_space{DeviceSpace::gray};

  // The ends of the axis, or the centres and radii of the two circles.
  Point start;
  Point end;
  double start_radius = 0;
  double end_radius = 0;
  bool extend_start = false;
  bool extend_end = false;

  std::optional<Rect> bbox;  // Normalised.

  // The functions' inputs at the start and at the end.
  double t0 = 0;
  double t1 = 1;
  std::vector<PdfFunction> functions;  // One for all the colour's components, or one for each.
};

// Fails for the other shading types. `color_spaces` is the /ColorSpace value of the resources, or null.
Result<Shading> parse_shading(PdfDocument& document, const PdfObject& value, const PdfObject* color_spaces);

// How far a point of shading space lies from the start (0) to the end (1); nothing where it is not painted.
Result<std::optional<double>> shading_parameter(const Shading& shading, Point point);

// The colour at such a parameter.
Result<Rgb8> eval_shading_function(const Shading& shading, double parameter, Nudge nudge = Nudge::none);

// The units of work that one eval_shading_function is charged.
std::uint64_t shading_function_cost(const Shading& shading);

}  // namespace vexa::pdf
