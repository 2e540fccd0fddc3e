/*
 * Keeps the path text and the flattened path in step, one segment at a time. The text is written
 * first, while the flattened path still ends where the new segment starts.
 */
#include "pdf/svg/svg_path.h"

namespace vexa::pdf {

Status SvgPath::append(const PathSegment& segment, SvgOutput& output) {
  using Kind = PathSegment::Kind;
  const auto& points = segment.points;
  switch (segment.kind) {
    case Kind::move: TRY(output.add_command(data, 'M', {points[0]})); break;
    case Kind::line: TRY(output.add_command(data, 'L', {points[0]})); break;
    case Kind::curve: TRY(output.add_command(data, 'C', {points[0], points[1], points[2]})); break;
    case Kind::curve_from_current_point: {
      // SVG's "C" needs both control points, and here the first is the current point.
      const Point current = TRY(required(flattened.current_point(), "curve without a current point"));
      TRY(output.add_command(data, 'C', {current, points[1], points[2]}));
      break;
    }
    case Kind::rectangle:
      for (const Point& corner : points)
        TRY(output.add_command(data, &corner == points.data() ? 'M' : 'L', {corner}));
      data += "Z ";
      break;
    case Kind::close: return close();
  }
  return append_segment(flattened, segment, output.work());
}

Status SvgPath::close() {
  // A close before any point adds nothing, so the data stays empty and a fill of it is skipped.
  if (!flattened.empty()) data += "Z ";
  return flattened.close();
}

}  // namespace vexa::pdf
