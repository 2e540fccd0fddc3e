/*
 * Interprets the names and operands of content stream operators. operator_kind sorts a name into a
 * group, and the readers then turn an operator of that group into a path segment or into flags for
 * painting. They look at little more than the first letter, so they must be given only names that
 * operator_kind has put in their group. append_segment finally adds a segment to a path,
 * flattening curves on the way.
 */
#include "pdf/paint/operators.h"

namespace vexa::pdf {
namespace {

// Tells names of up to three bytes apart, so that they can label the cases of a switch.
constexpr std::uint32_t code(std::string_view name) {
  // No label below has the value 0, so longer names end up in the default case.
  if (name.size() > 3) return 0;
  // The length comes first, so that leading zero bytes still count: "m" gives 0x016D and "re"
  // gives 0x027265. Three characters fill the 32 bits.
  auto packed = static_cast<std::uint32_t>(name.size());
  for (const char c : name) packed = packed << 8 | static_cast<std::uint8_t>(c);
  return packed;
}

}  // namespace

OperatorKind operator_kind(std::string_view name) {
  // clang-format off
  switch (code(name)) {
    case code("m"): case code("l"): case code("c"): case code("v"): case code("y"): case code("h"):
    case code("re"):
      return OperatorKind::path_segment;
    case code("f"): case code("F"): case code("f*"): case code("S"): case code("s"): case code("n"):
    case code("B"): case code("B*"): case code("b"): case code("b*"):
      return OperatorKind::path_painting;
    case code("W"): case code("W*"):
      return OperatorKind::clip;
    case code("w"): case code("M"): case code("J"): case code("j"): case code("d"):
      return OperatorKind::line_style;
    case code("cs"): case code("g"): case code("rg"): case code("k"): case code("sc"): case code("scn"):
      return OperatorKind::fill_color;
    case code("CS"): case code("G"): case code("RG"): case code("K"): case code("SC"): case code("SCN"):
      return OperatorKind::stroke_color;
    case code("q"): return OperatorKind::save;
    case code("Q"): return OperatorKind::restore;
    case code("BT"): return OperatorKind::begin_text;
    case code("ET"): return OperatorKind::end_text;
    default: return OperatorKind::other;
  }
  // clang-format on
}

Result<OperandNumbers> read_operand_numbers(Operands operands, std::size_t count) {
  // Surplus operands are ignored. Entries from `count` on stay 0, so a caller may read them.
  if (operands.size() < count) return fail("too few operands");
  OperandNumbers numbers{};
  for (std::size_t i = 0; i < count; ++i) {
    const std::optional<double> number = operands[i].as_pdf_number();
    if (!number || !std::isfinite(*number)) return fail("operand is not a finite number");
    numbers[i] = *number;
  }
  return numbers;
}

PathSegment PathSegment::transformed(const Matrix& matrix) const {
  PathSegment result = *this;
  // This includes the unused first point of a `v` curve, which append_segment never reads.
  for (Point& point : result.points) point = matrix.apply(point);
  return result;
}

Result<PathSegment> read_path_segment(std::string_view name, Operands operands) {
  using Kind = PathSegment::Kind;
  const char letter = name.front();
  if (letter == 'h') return PathSegment{Kind::close};

  // The 4 covers `v`, `y` and `re`.
  const std::size_t count = letter == 'm' || letter == 'l' ? 2 : letter == 'c' ? 6 : 4;
  const OperandNumbers n = TRY(read_operand_numbers(operands, count));
  const Point first{n[0], n[1]};
  const Point second{n[2], n[3]};
  switch (letter) {
    case 'm': return PathSegment{Kind::move, {first}};
    case 'l': return PathSegment{Kind::line, {first}};
    case 'c': return PathSegment{Kind::curve, {first, second, Point{n[4], n[5]}}};
    case 'v': return PathSegment{Kind::curve_from_current_point, {Point{}, first, second}};
    // The end point doubles as the second control point.
    case 'y': return PathSegment{Kind::curve, {first, second, second}};
    // Operands give a corner and a size: 10 20 30 40 becomes the rectangle from (10, 20) to (40,
    // 60).
    default: return PathSegment{Kind::rectangle, Rect{n[0], n[1], n[0] + n[2], n[1] + n[3]}.corners()};
  }
}

Status append_segment(Path& path, const PathSegment& segment, WorkBudget& work) {
  using Kind = PathSegment::Kind;
  const auto& points = segment.points;
  switch (segment.kind) {
    case Kind::move: return path.move_to(points[0]);
    case Kind::line: return path.line_to(points[0]);
    case Kind::curve: return flatten_cubic(path, points[0], points[1], points[2], work);
    case Kind::curve_from_current_point:
      // The start comes from the path itself, so the segment must already be in the coordinates of
      // that path.
      return flatten_cubic(path, path.current_point().value_or(Point{}), points[1], points[2], work);
    case Kind::rectangle: TRY(path.add_subpath(points)); break;
    case Kind::close: break;
  }
  // Only a rectangle and an explicit close get here; the other kinds have returned and leave the
  // subpath open.
  return path.close();
}

PathPainting read_path_painting(std::string_view name) {
  const auto is_one_of = [letter = name.front()](std::string_view letters) {
    return letters.find(letter) != std::string_view::npos;
  };
  // For example, `b*` closes, strokes and fills by the even-odd rule, while `n` sets nothing and
  // paints nothing.
  PathPainting painting{.close = is_one_of("sb"), .stroke = is_one_of("SsBb")};
  if (is_one_of("fFBb")) painting.fill = operator_fill_rule(name);
  return painting;
}

FillRule operator_fill_rule(std::string_view name) {
  return name.ends_with('*') ? FillRule::even_odd : FillRule::non_zero;
}

}  // namespace vexa::pdf
