/*
 * Parses shadings and finds their colour at a point. parse_shading checks the geometry once, and
 * shading_parameter relies on that. For a point, shading_parameter gives a position from 0 to 1,
 * or nothing; eval_shading_function then maps the position into the domain, runs the functions and
 * converts their outputs to RGB.
 */
#include "pdf/paint/shading.h"

#include "pdf/paint/color_bytes.h"
#include "pdf/paint/vectors.h"
#include "pdf/reader/numbers.h"

namespace vexa::pdf {
namespace {

using Parameter = std::optional<double>;

constexpr std::string_view not_finite = "shading geometry is not finite";

Status read_coordinates(PdfDocument& document, const PdfObject& dictionary, Shading& shading) {
  const std::vector<double> n = TRY(resolve_numbers(document, dictionary.get("Coords")));
  const bool axial = shading.kind == Shading::Kind::axial;
  // Axial coordinates are x0 y0 x1 y1; radial ones are x0 y0 r0 x1 y1 r1.
  if (n.size() != (axial ? 4 : 6)) return fail("invalid shading /Coords");
  shading.start = {n[0], n[1]};
  shading.end = axial ? Point{n[2], n[3]} : Point{n[3], n[4]};
  shading.start_radius = axial ? 0 : n[2];
  shading.end_radius = axial ? 0 : n[5];

  const Point axis = shading.end - shading.start;
  const Point radii{shading.start_radius, shading.end_radius - shading.start_radius};
  // One sum takes in every coordinate and radius, so a NaN or an infinity in any of them shows
  // here, as does a distance whose square overflows, such as 1e200. Equal axial ends are refused
  // because shading_parameter divides by the squared length of the axis.
  const double extent = dot(axis, axis) + dot(radii, radii);
  if (!std::isfinite(extent) || (axial && extent == 0) || shading.start_radius < 0 ||
      shading.end_radius < 0) {
    return fail("invalid shading /Coords");
  }
  return {};
}

Status read_domain(PdfDocument& document, const PdfObject& value, Shading& shading) {
  const std::vector<double> n = TRY(resolve_numbers(document, value));
  // Equal bounds pass. A NaN gets past the comparison, but not past the test of the difference.
  if (n.size() != 2 || n[0] > n[1] || !std::isfinite(n[1] - n[0])) return fail("invalid shading /Domain");
  shading.t0 = n[0];
  shading.t1 = n[1];
  return {};
}

Status read_extend(PdfDocument& document, const PdfObject& value, Shading& shading) {
  constexpr std::string_view invalid = "invalid shading /Extend";
  const PdfObject entry = TRY(document.resolve_reference_chain(value));
  const Array* flags = entry.as_array();
  if (flags == nullptr || flags->size() != 2) return fail(invalid);
  shading.extend_start = TRY(required(document.resolve_or_null(flags->front()).as_bool(), invalid));
  shading.extend_end = TRY(required(document.resolve_or_null(flags->back()).as_bool(), invalid));
  return {};
}

Status read_functions(PdfDocument& document, const PdfObject& dictionary, Shading& shading) {
  const PdfObject entry = TRY(document.resolve_entry(dictionary, "Function"));
  // The colour space must be loaded by now: it sets how many outputs a single function has, or how
  // many one-output functions an array holds.
  const std::size_t components = shading.color_space.components();
  const Array* list = entry.as_array();
  if (list == nullptr) {
    shading.functions.push_back(TRY(PdfFunction::parse(document, entry, components)));
    return {};
  }
  if (list->size() != components) return fail("invalid shading /Function");
  PdfFunction::Allowance allowance;
  for (const PdfObject& element : *list) {
    shading.functions.push_back(TRY(PdfFunction::parse(document, element, 1, allowance)));
  }
  return {};
}

Parameter within_extent(const Shading& shading, double t) {
  // `t` must not be NaN, which would pass both tests. For t = 1.3 an extended end gives 1, and any
  // other gives nothing.
  if ((t < 0 && !shading.extend_start) || (t > 1 && !shading.extend_end)) return std::nullopt;
  return std::clamp(t, 0.0, 1.0);
}

Result<Parameter> finite_parameter(const Shading& shading, double t) {
  if (!std::isfinite(t)) return fail(not_finite);
  return within_extent(shading, t);
}

// The real roots of a t^2 + b t + c, in the form that avoids cancellation.
std::optional<std::array<double, 2>> quadratic_roots(double a, double b, double c) {
  // Without a square term the one root is given twice, so the caller needs no separate case.
  if (a == 0) return b == 0 ? std::nullopt : std::optional(std::array{-c / b, -c / b});
  const double discriminant = std::fma(b, b, -4 * a * c);
  if (discriminant < 0) return std::nullopt;
  // Both terms have the same sign and so cannot cancel; the second root follows from the product
  // of the roots, c / a. For 1, -5, 6, q is 3 and the roots are 3 and 6 / 3 = 2.
  const double q = -0.5 * (b + std::copysign(std::sqrt(discriminant), b));
  return q == 0 ? std::array{0.0, 0.0} : std::array{q / a, c / q};
}

// Of the circles that pass through the point, the one with the greatest parameter is painted last.
Result<Parameter> radial_parameter(const Shading& shading, Point point) {
  const Point axis = shading.end - shading.start;
  const double r0 = shading.start_radius;
  const double growth = shading.end_radius - r0;
  // The circles sweep no area: they are all the same one, or all mere points.
  if (growth == 0 && (axis == Point{} || r0 == 0)) return Parameter();

  const Point p = point - shading.start;
  // These come from |p - t axis| = r0 + t growth, squared and sorted by powers of t. With radii of
  // 1, centres (0, 0) and (4, 0) and the point (2, 0), they are 16, -16 and 3; t is 0.75 or 0.25,
  // and 0.75 is returned.
  double a = dot(axis, axis) - growth * growth;
  const double b = -2 * (dot(p, axis) + r0 * growth);
  const double c = dot(p, p) - r0 * r0;
  if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c)) return fail(not_finite);
  // When the distance of the centres nearly equals the change in radius, `a` is mostly rounding
  // error, and dividing by it would throw a root far off.
  if (std::abs(a) <= 1e-6 * (dot(axis, axis) + growth * growth)) a = 0;
  // Dividing all three by the greatest keeps the roots and stops the discriminant from
  // overflowing.
  const double scale = std::max({std::abs(a), std::abs(b), std::abs(c)});
  if (scale == 0) return growth == 0 ? Parameter() : finite_parameter(shading, -r0 / growth);

  const auto roots = quadratic_roots(a / scale, b / scale, c / scale);
  Parameter greatest;
  if (!roots) return greatest;
  for (const double t : *roots) {
    const double radius = r0 + t * growth;
    if (!std::isfinite(t) || !std::isfinite(radius)) return fail(not_finite);
    // Squaring also lets in circles of negative radius, which are dropped here. An empty optional
    // ranks below any number, so a root outside the extent cannot displace one within it.
    if (radius >= 0) greatest = std::max(greatest, within_extent(shading, t));
  }
  return greatest;
}

// CMYK takes the plain conversion of ISO 32000-1, 10.3.5.
Rgb8 shading_rgb(DeviceSpace space, std::span<const double> components) {
  if (space != DeviceSpace::cmyk) return to_rgb8(device_color_to_rgb(space, components));
  const auto ink = [&](std::size_t index) { return std::clamp(components[index], 0.0, 1.0); };
  // Cyan 0.2 and black 0.3 leave red at 0.5.
  return to_rgb8({1 - (ink(0) + ink(3)), 1 - (ink(1) + ink(3)), 1 - (ink(2) + ink(3))});
}

}  // namespace

Result<Shading> parse_shading(PdfDocument& document, const PdfObject& value, const PdfObject* color_spaces) {
  const PdfObject dictionary = TRY(document.resolve_reference_chain(value));
  const double type = TRY(resolve_number(document, dictionary.get("ShadingType")));
  if (type != 2 && type != 3) return fail("unsupported shading type {}", type);

  Shading shading{.kind = type == 2 ? Shading::Kind::axial : Shading::Kind::radial};
  shading.color_space = TRY(ColorSpace::load(document, dictionary.get("ColorSpace"), color_spaces));
  TRY(read_coordinates(document, dictionary, shading));
  if (const PdfObject* domain = dictionary.find("Domain")) TRY(read_domain(document, *domain, shading));
  if (const PdfObject* extend = dictionary.find("Extend")) TRY(read_extend(document, *extend, shading));
  if (const PdfObject* bbox = dictionary.find("BBox")) {
    shading.bbox = TRY(resolve_rectangle(document, *bbox));
    // shading_parameter takes x0 and y0 as the lower bounds, so a reversed box is refused.
    if (*shading.bbox != shading.bbox->normalized()) return fail("invalid shading /BBox");
  }
  TRY(read_functions(document, dictionary, shading));
  return shading;
}

Result<Parameter> shading_parameter(const Shading& shading, Point point) {
  const std::optional<Rect>& box = shading.bbox;
  if (box && (point.x < box->x0 || point.x > box->x1 || point.y < box->y0 || point.y > box->y1)) {
    return Parameter();
  }
  // A NaN fails each comparison with the box and so gets this far, whereas an infinite point
  // outside a box is merely unpainted.
  if (!point.is_finite()) return fail(not_finite);
  if (shading.kind == Shading::Kind::radial) return radial_parameter(shading, point);
  const Point axis = shading.end - shading.start;
  // Projects the point onto the axis: from (0, 0) to (10, 0), the point (3, 7) gives 30 / 100 =
  // 0.3.
  return finite_parameter(shading, dot(point - shading.start, axis) / dot(axis, axis));
}

Result<Rgb8> eval_shading_function(const Shading& shading, double parameter, Nudge nudge) {
  // With a domain of 2 to 4, the parameter 0.25 becomes 2.5.
  const double input = (shading.t1 - shading.t0) * parameter + shading.t0;
  PdfFunction::Outputs color = TRY(shading.functions.front().evaluate(input, nudge));
  // A single function has already filled all the components. With one for each, the first gave
  // component 0 and the loop adds the rest.
  for (std::size_t i = 1; i < shading.functions.size(); ++i) {
    color[i] = TRY(shading.functions[i].evaluate(input, nudge))[0];
  }
  const ColorSpace& space = shading.color_space;
  if (space.is_device()) return shading_rgb(space.device_space(), color);
  const std::vector<double> converted = TRY(space.to_device(std::span(color).first(space.components())));
  return shading_rgb(space.device_space(), converted);
}

std::uint64_t shading_function_cost(const Shading& shading) {
  std::uint64_t cost = 0;
  // One colour runs each function once, so their costs add up.
  for (const PdfFunction& function : shading.functions) cost += function.evaluation_cost();
  return cost;
}

}  // namespace vexa::pdf
