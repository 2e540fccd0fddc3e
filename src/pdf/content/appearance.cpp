/*
 * Collects content operators for appearances that are made up, and reads the annotation entries
 * they depend on. The add functions and the setters append to one list in the order of the calls,
 * and nothing is painted until flush() replays that list under a transform. Path, colour and dash
 * operators must therefore be added in the order in which a content stream would hold them.
 */
#include "pdf/content/appearance.h"

#include "pdf/reader/numbers.h"

namespace vexa::pdf {

void Appearance::add(std::string_view name, std::initializer_list<double> numbers) {
  operators_.push_back({std::string(name), number_operands(numbers)});
}

void Appearance::add_polyline(std::initializer_list<Point> points) {
  // The loop refers to the list's own elements, so comparing addresses finds the first point even
  // when a later one has the same coordinates.
  for (const Point& point : points) add(&point == points.begin() ? "m" : "l", {point.x, point.y});
}

// `from` and `to` are radii as vectors from the centre. The path must already stand at center +
// from, since the curve starts at the current point.
void Appearance::add_quarter_ellipse(Point center, Point from, Point to) {
  constexpr double control_distance = 0.5523;  // In radii, along the tangents.
  const Point end = center + to;
  // For a radius of 10 about the origin, from (0, 10) to (10, 0), the control points are (5.523,
  // 10) and (10, 5.523).
  const Point control1 = center + from + to * control_distance;
  const Point control2 = end + from * control_distance;
  add("c", {control1.x, control1.y, control2.x, control2.y, end.x, end.y});
}

void Appearance::add_rectangle(const Rect& box) {
  add("re", {box.x0, box.y0, std::max(box.width(), 0.0), std::max(box.height(), 0.0)});
}

void Appearance::add_ellipse(Point center, double radius_x, double radius_y, Turn turn) {
  // The sign of this radius sets the direction: clockwise goes from the top to the right first,
  // anticlockwise to the left.
  const Point side{std::fmax(radius_x, 0) * (turn == Turn::clockwise ? 1 : -1), 0};
  const Point up{0, std::fmax(radius_y, 0)};
  // The top is listed twice, so that five radii give the four neighbouring pairs that the quarters
  // need.
  const std::array<Point, 5> radii{up, side, up * -1, side * -1, up};
  add_polyline({center + up});
  for (std::size_t i = 0; i + 1 < radii.size(); ++i) add_quarter_ellipse(center, radii[i], radii[i + 1]);
}

void Appearance::clip_to(const Rect& box) {
  add_rectangle(box);
  // W marks the path as a clip, which takes effect once n has ended the path without painting it.
  add("W");
  add("n");
}

Status Appearance::set_color(const AnnotationColor& color, PaintSide side) {
  if (color.empty()) return {};
  const DeviceSpace space =
      TRY(required(device_space_with_components(color.size()), "invalid annotation colour"));
  operators_.push_back({std::string(device_color_operator(space, side)), number_operands(color)});
  return {};
}

Status Appearance::set_dash(const std::vector<double>& lengths) {
  // An empty list is valid and gives a solid line, but has no minimum to take. Single zeros may
  // stand beside a positive length, as in 0 3.
  if (!lengths.empty()) {
    const auto [shortest, longest] = std::ranges::minmax(lengths);
    if (shortest < 0 || longest == 0) return fail("invalid dash pattern");
  }
  operators_.push_back({"d", {number_operands(lengths), PdfObject::integer(0)}});
  return {};
}

Status Appearance::flush(PaintContext& context, const Matrix& transform) {
  // The list is emptied before painting starts, so operators are not painted again by a later call
  // even if this one fails halfway.
  for (const ContentOperator& op : std::exchange(operators_, {})) {
    TRY(context.paint(Operator{op.name, op.operands, transform}));
  }
  return {};
}

Result<BorderEntries> BorderEntries::read(PdfDocument& document, const PdfObject& annotation) {
  BorderEntries entries;
  entries.style = TRY(document.resolve_entry(annotation, "BS"));
  entries.border = TRY(document.resolve_entry(annotation, "Border"));
  return entries;
}

Result<double> BorderEntries::width(PdfDocument& document) const {
  // /W of the style takes precedence over the third element of /Border; with neither, the width is
  // 1.
  if (const PdfObject* value = style.find("W")) return resolve_number(document, *value);
  const Array* const elements = border.as_array();
  if (elements != nullptr && elements->size() > 2) return resolve_number(document, (*elements)[2]);
  return 1.0;
}

const PdfObject* BorderEntries::border_dash() const {
  const Array* const elements = border.as_array();
  // Points into `border`, so it must not outlive this object.
  return elements != nullptr && elements->size() > 3 ? &(*elements)[3] : nullptr;
}

Result<std::vector<double>> read_number_list(PdfDocument& document, const PdfObject& value,
                                             std::size_t limit) {
  const PdfObject list = TRY(document.resolve_reference(value));
  if (list.is_null()) return std::vector<double>();
  // The length is checked before the numbers are resolved, so an overlong array costs no further
  // work.
  if (list.as_array() != nullptr && list.as_array()->size() > limit)
    return fail("too many numbers in an annotation");
  return resolve_numbers(document, list);
}

Result<double> read_opacity(PdfDocument& document, const PdfObject& annotation) {
  const PdfObject opacity = TRY(document.resolve_entry(annotation, "CA"));
  // An annotation without the entry is fully opaque.
  if (opacity.is_null()) return 1.0;
  return std::clamp(TRY(required(opacity.as_finite(), "invalid annotation opacity")), 0.0, 1.0);
}

}  // namespace vexa::pdf
