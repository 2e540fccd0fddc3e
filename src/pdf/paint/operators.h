// The content operators from which a device keeps its path and its state (ISO 32000-1, 8.4.4, 8.5 and 8.6.8).
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "base/result.h"
#include "pdf/paint/path.h"
#include "pdf/reader/object.h"

namespace vexa::pdf {

using Operands = std::span<const PdfObject>;

enum class OperatorKind {
  path_segment,
  path_painting,
  clip,
  line_style,
  fill_color,
  stroke_color,
  save,
  restore,
  begin_text,
  end_text,
  other,
};

OperatorKind operator_kind(std::string_view name);

// The first `count` operands, six at most, which must be finite numbers. Further operands are ignored.
using OperandNumbers = std::array<double, 6>;
Result<OperandNumbers> read_operand_numbers(Operands operands, std::size_t count);

// What m, l, c, v, y, h or re adds to a path.
struct PathSegment {
  enum class Kind { move, line, curve, curve_from_current_point, close, rectangle };

  Kind kind = Kind::close;

  // The one point of a move or a line; a curve's controls and its end; the corners of a rectangle. A curve
  // from the current point has that as its first control, in place of points[0].
  std::array<Point, 4> points{};

  PathSegment transformed(const Matrix& matrix) const;
};

// The points are in user space.
Result<PathSegment> read_path_segment(std::string_view name, Operands operands);
Status append_segment(Path& path, const PathSegment& segment, WorkBudget& work);

// What a path-painting operator does, in this order. For n it is nothing.
struct PathPainting {
  bool close = false;
  std::optional<FillRule> fill;
  bool stroke = false;
};

PathPainting read_path_painting(std::string_view name);

// The rule of a clipping or filling operator.
FillRule operator_fill_rule(std::string_view name);

// ISO 32000-1, 9.3.6.
struct TextRendering {
  bool fill = false;
  bool stroke = false;
  bool clip = false;
};

constexpr TextRendering text_rendering(std::int32_t mode) {
  if (mode < 0 || mode > 7) return {};
  return {.fill = mode % 2 == 0, .stroke = mode % 4 == 1 || mode % 4 == 2, .clip = mode >= 4};
}

// How deep q may nest.
inline constexpr std::size_t max_saved_states = 256;

// An image's first row lies along the top of the unit square (ISO 32000-1, 8.9.4).
inline constexpr Matrix first_row_on_top{1, 0, 0, -1, 0, 1};

}  // namespace vexa::pdf
