/*
 * Turns the contours of a glyph into the polygons that make up its stroke. Each contour is mapped
 * back from the output to user space, closed, split into dashes if there are any, and then covered
 * with one band for each segment plus pieces for joins and caps. The pieces overlap and are not
 * merged; they share one winding direction so that a non-zero fill unites them. Limits on
 * coordinates and point counts are checked along the way, and work is charged to the budget.
 */
#include "pdf/paint/glyph_stroker.h"

#include <numbers>

#include "pdf/paint/stroke_geometry.h"

namespace vexa::pdf {
namespace {

constexpr std::size_t max_glyph_points = 1'000'000;
constexpr double min_round_points = 16;
constexpr double max_round_points = 4096;

Result<Point> within_range(Point p) {
  constexpr double max_coordinate = 1e12;
  // Written so that NaN fails too, as its comparisons are false.
  if (std::abs(p.x) <= max_coordinate && std::abs(p.y) <= max_coordinate) return p;
  return fail("glyph coordinate is out of range");
}

// Changes user space, where need be, so that a line can be one unit of the output wide along both axes.
void make_hairline(StrokeParams& stroke, Matrix& transform) {
  // The factors are the user space lengths that span one output unit. A scaling by 2 and 4 has
  // area 8, which gives 4 / 8 = 0.5 along x and 2 / 8 = 0.25 along y. The determinant must not be
  // zero.
  const double area = std::abs(transform.determinant());
  const double x_factor = length({transform.c, transform.d}) / area;
  const double y_factor = length({transform.a, transform.b}) / area;
  if (x_factor == y_factor) {
    stroke.line_width = x_factor;
    return;
  }
  transform = concat_matrix(Matrix::scaling(x_factor, y_factor), transform);
  stroke.line_width = 1;
  // Dash lengths have no direction, so they share one divisor: with factors of 0.5 and 0.25, a
  // dash of 3 becomes 6.
  for (double& dash : stroke.dash_array) dash /= std::max(x_factor, y_factor);
  stroke.dash_phase /= std::max(x_factor, y_factor);
}

// Works in user space, and maps each finished polygon to the output.
class GlyphStroker {
 public:
  // Keeps references to `stroke` and `work`, which must both outlive it.
  GlyphStroker(const StrokeParams& stroke, const Matrix& transform, WorkBudget& work)
      : stroke_(stroke),
        transform_(transform),
        half_width_(stroke.line_width / 2),
        work_(work),
        result_(work.pool()) {}

  Status add_contour(Subpath contour) {
    TRY(work_.charge(contour.size()));
    if (contour.size() > max_glyph_points) return fail("glyph stroke has too many points");
    Polyline points;
    for (const Point point : contour) {
      // Checked on both sides of the mapping, as a nearly singular transform can send a moderate
      // point very far away.
      const Point user = TRY(within_range(unmap_vector(transform_, TRY(within_range(point)))));
      if (points.empty() || points.back() != user) points.push_back(user);
    }
    if (points.back() != points.front()) points.push_back(points.front());
    // A contour that shrinks to a single point draws nothing, whereas two distinct points become
    // A, B, A and are stroked.
    if (points.size() < 3) return {};
    if (stroke_.dash_array.empty()) return add_polyline(points);

    TRY(work_.pace(stroke_.dash_array.size()));
    // The identity, because the points are already in the space in which the dash lengths are
    // measured.
    const Dasher dasher = TRY(Dasher::create(stroke_, Matrix{}, work_));
    // A step of the dasher costs two units.
    const std::vector<Polyline> pieces = TRY(work_.spend_at_most(
        2 * max_stroke_work, [&](WorkBudget& part) { return dasher.split(points, part); }));
    for (const Polyline& piece : pieces) TRY(add_polyline(piece));
    return {};
  }

  Path take() && { return std::move(result_); }

 private:
  // It is closed when it comes back to its first point.
  Status add_polyline(Subpath points) {
    const std::size_t last = points.size() - 1;
    // A dash without length has no band, but a round cap still makes it a dot.
    if (last == 1 && points[0] == points[1]) return add_cap(points[0], points[0]);
    for (std::size_t i = 0; i < last; ++i) TRY(add_band(points[i], points[i + 1]));

    const bool closed = points[0] == points[last];
    // On a closed line the last point repeats the first, so the segment that arrives at points[0]
    // starts at points[last - 1]. An open line gets a cap here and another at its far end.
    TRY(closed ? add_join(points[last - 1], points[0], points[1]) : add_cap(points[0], points[1]));
    for (std::size_t i = 1; i < last; ++i) TRY(add_join(points[i - 1], points[i], points[i + 1]));
    return closed ? Status{} : add_cap(points[last], points[last - 1]);
  }

  Status add_band(Point start, Point end) {
    const std::optional<Point> direction = unit_vector(end - start);
    if (!direction) return {};
    const Point offset = left_normal(*direction) * half_width_;
    // With a half width of 1, the segment from (0, 0) to (10, 0) becomes the rectangle between (0,
    // -1) and (10, 1).
    return add_polygon({start + offset, end + offset, end - offset, start - offset});
  }

  Status add_join(Point previous, Point vertex, Point next) {
    const std::optional<Point> in = unit_vector(vertex - previous);
    const std::optional<Point> out = unit_vector(next - vertex);
    if (!in || !out || !needs_join(*in, *out)) return {};
    if (stroke_.join == LineJoin::round) return add_round_piece(vertex);
    // The wedge is built around the origin and then moved to the vertex.
    Polyline wedge = join_wedge(*in, *out, half_width_, stroke_);
    for (Point& point : wedge) point = point + vertex;
    return add_polygon(std::move(wedge));
  }

  Status add_cap(Point end, Point neighbour) {
    if (stroke_.cap == LineCap::round) return add_round_piece(end);
    const std::optional<Point> outward = unit_vector(end - neighbour);
    if (stroke_.cap != LineCap::square || !outward) return {};
    return add_band(end, end + *outward * half_width_);
  }

  Status add_round_piece(Point centre) {
    // The count grows with the square root of the radius in the output: a radius of 100 gives
    // 31.4, rounded up to 32 corners.
    const double needed = std::ceil(std::numbers::pi * std::sqrt(stretch_bound(transform_) * half_width_));
    // The negated comparison also refuses NaN, before the value becomes a size.
    if (!(needed <= max_round_points)) return fail("glyph stroke is too wide");
    Polyline circle(saturating_cast<std::size_t>(std::max(min_round_points, needed)));
    for (std::size_t i = 0; i < circle.size(); ++i) {
      const double angle = 2 * std::numbers::pi * i / circle.size();
      circle[i] = centre + Point{std::cos(angle), std::sin(angle)} * half_width_;
    }
    return add_polygon(std::move(circle));
  }

  Status add_polygon(Polyline polygon) {
    // Counts the points of the whole glyph so far, and not just those of this contour.
    if (result_.points().size() + polygon.size() > max_glyph_points) {
      return fail("glyph stroke has too many points");
    }
    TRY(work_.charge(polygon.size()));
    // Gives all polygons the same winding, since overlapping pieces of opposite winding would
    // cancel out and leave holes. A mirroring transform flips them all alike.
    if (shoelace_sum(polygon) < 0) std::ranges::reverse(polygon);
    for (Point& point : polygon) point = TRY(within_range(map_vector(transform_, point)));
    return result_.add_subpath(polygon);
  }

  const StrokeParams& stroke_;
  Matrix transform_;
  double half_width_;
  WorkBudget& work_;
  Path result_;
};

}  // namespace

Result<Path> stroke_glyph_outline(const Path& outline, const StrokeParams& stroke, const Matrix& transform,
                                  WorkBudget& work) {
  if (stroke.line_width < 0 || stroke.miter_limit < 1) return fail("invalid line style for text");
  // A singular transform cannot be inverted to reach user space, so the stroke is empty.
  if (transform.determinant() == 0) return Path();

  TRY(work.charge(stroke.dash_array.size()));
  // Copies, as a hairline changes both. The stroker refers to `style` until its result is taken.
  StrokeParams style = stroke;
  Matrix pen = transform;
  if (style.line_width == 0) make_hairline(style, pen);
  // Tested again because the product for a hairline can overflow or vanish even when the original
  // determinant did not.
  if (!std::isfinite(pen.determinant()) || pen.determinant() == 0) return fail("transform is not finite");

  GlyphStroker stroker(style, pen, work);
  for (std::size_t i = 0; i < outline.subpath_count(); ++i) TRY(stroker.add_contour(outline.subpath(i)));
  return std::move(stroker).take();
}

}  // namespace vexa::pdf
