/*
 * Turns a path into the outline of its stroke. stroke_path checks the input and limits the work,
 * and stroke_subpaths then cuts each subpath into dashes if there is a pattern and passes the
 * pieces to a PathStroker. That adds a band for each segment that has a direction, then discs or
 * wedges for the joins, all to one outline. Directions, normals and joins are worked out in the
 * space where the pen is round and only then mapped to the path's space, so a skewed transform
 * skews the pen as well.
 */
#include "pdf/paint/stroker.h"

#include <numbers>

#include "base/arithmetic.h"
#include "pdf/paint/stroke_geometry.h"

namespace vexa::pdf {
namespace {

struct Pen {
  Matrix transform;  // Maps the space in which the pen is round to that of the path.
  double width = 0;
};

Pen choose_pen(double line_width, const Matrix& transform, double least_width) {
  if (line_width == 0) return {Matrix{}, 1};
  const double stretch = std::max(length({transform.a, transform.b}), length({transform.c, transform.d}));
  if (std::abs(line_width) * stretch < least_width) return {Matrix{}, least_width};
  return {transform, std::abs(line_width)};
}

// Every polygon gets a shoelace sum that is not positive.
class PathStroker {
 public:
  // Keeps references to the stroke and the budget, which must outlive the stroker.
  PathStroker(const StrokeParams& stroke, const Pen& pen, WorkBudget& work)
      : stroke_(stroke),
        pen_(pen.transform),
        half_width_(pen.width / 2),
        handedness_(std::copysign(1.0, pen_.determinant())),
        work_(work),
        outline_(work.pool()) {}

  Status add_subpath(Subpath points) {
    if (points.size() < 2) return {};
    // Two equal points are a dot with caps, such as a dash of no length, and not a closed subpath.
    const bool closed = points.size() > 2 && points.front() == points.back();
    for (std::size_t i = 1; i < points.size(); ++i) {
      TRY(add_segment(points[i - 1], points[i], !closed && i == 1, !closed && i + 1 == points.size()));
    }
    return add_joins(points, closed);
  }

  Path take() && { return std::move(outline_); }

 private:
  std::optional<Point> user_direction(Point from, Point to) const {
    return unit_vector(unmap_vector(pen_, to - from));
  }

  Status add_segment(Point start, Point end, bool start_cap, bool end_cap) {
    const std::optional<Point> direction = user_direction(start, end);
    if (direction) {
      const Point extension =
          stroke_.cap == LineCap::square ? map_vector(pen_, *direction * half_width_) : Point{};
      TRY(add_band(start_cap ? start - extension : start, end_cap ? end + extension : end, *direction));
    } else if (stroke_.cap == LineCap::square) {
      const Point extension = map_vector(pen_, {half_width_, 0});
      TRY(add_band(start - extension, start + extension, {1, 0}));
    }
    if (stroke_.cap != LineCap::round) return {};
    if (start_cap) TRY(add_disc(start));
    return end_cap && direction ? add_disc(end) : Status{};
  }

  Status add_band(Point start, Point end, Point direction) {
    TRY(work_.charge(4));
    // The normal is taken before mapping, because a transform that skews or scales unevenly does
    // not keep right angles.
    const Point offset = map_vector(pen_, left_normal(direction) * (half_width_ * handedness_));
    return outline_.add_subpath(std::array{start + offset, end + offset, end - offset, start - offset});
  }

  // A repeated point does not come between the segments on either side of it.
  Status add_joins(Subpath points, bool closed) {
    std::optional<Point> in;
    // A closed subpath starts with the direction of its last segment that has one, so the loop
    // below also makes the join at the start point. An open one starts with none and gets no join
    // there.
    for (std::size_t i = points.size() - 1; closed && !in && i > 0; --i) {
      in = user_direction(points[i - 1], points[i]);
    }
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      if (closed || i > 0) TRY(work_.charge(1));
      const std::optional<Point> out = user_direction(points[i], points[i + 1]);
      if (!out) continue;
      if (in && needs_join(*in, *out)) TRY(add_join(points[i], *in, *out));
      in = out;
    }
    return {};
  }

  Status add_join(Point vertex, Point in, Point out) {
    if (stroke_.join == LineJoin::round) return add_disc(vertex);
    TRY(work_.charge(4));
    Polyline wedge = join_wedge(in, out, half_width_, stroke_);
    for (Point& point : wedge) point = map_vector(pen_, point) + vertex;
    // The wedge's direction depends on which way the line turns and on whether the pen mirrors, so
    // it is measured. A left turn from (1, 0) to (0, 1) with half width 1 and a plain pen sums to
    // 2 as a miter, and is reversed.
    if (shoelace_sum(wedge) > 0) std::ranges::reverse(wedge);
    return outline_.add_subpath(wedge);
  }

  // Draws a polygon with enough corners that its sides stay within the tolerance of the true
  // curve. The radius is an upper bound for the mapped pen: 10 units need 20 points, whose sides
  // stray by about 0.123. The count is charged before the first point is added, so an enormous
  // disc fails early.
  Status add_disc(Point centre) {
    constexpr std::uint64_t min_points = 8;
    constexpr double tolerance = 0.125;
    const double radius = stretch_bound(pen_) * half_width_;
    const double needed = std::ceil(std::numbers::pi / std::acos(radius / (radius + tolerance)));
    const std::uint64_t count = std::max(min_points, saturating_cast<std::uint64_t>(needed));
    TRY(work_.charge(count));
    for (std::uint64_t i = 0; i < count; ++i) {
      const double angle = i * (-2 * std::numbers::pi) / count * handedness_;
      const Point point = centre + map_vector(pen_, Point{std::cos(angle), std::sin(angle)} * half_width_);
      TRY(i == 0 ? outline_.move_to(point) : outline_.line_to(point));
    }
    return {};
  }

  const StrokeParams& stroke_;
  Matrix pen_;
  double half_width_;
  // Is -1 if the pen's transform mirrors, else 1. Bands and discs multiply by it so that they
  // still run the same way round after mapping.
  double handedness_;
  WorkBudget& work_;
  Path outline_;
};

Result<Path> stroke_subpaths(const StrokeParams& stroke, const Path& path, const Matrix& transform,
                             WorkBudget& work, double least_width) {
  std::optional<Dasher> dasher;
  // This comes before the test for a singular transform, so a dashed line fails there while a
  // solid one gives an empty path. Dashes follow the caller's transform even where choose_pen
  // replaces the pen's.
  if (!stroke.dash_array.empty()) dasher = TRY(Dasher::create(stroke, transform, work));
  if (transform.determinant() == 0) return Path();

  PathStroker stroker(stroke, choose_pen(stroke.line_width, transform, least_width), work);
  for (std::size_t i = 0; i < path.subpath_count(); ++i) {
    if (dasher) {
      const std::vector<Polyline> pieces = TRY(dasher->split(path.subpath(i), work));
      for (const Polyline& piece : pieces) TRY(stroker.add_subpath(piece));
    } else {
      TRY(stroker.add_subpath(path.subpath(i)));
    }
  }
  return std::move(stroker).take();
}

}  // namespace

Result<Path> stroke_path(const StrokeParams& stroke, const Path& path, const Matrix& transform,
                         WorkBudget& work, double least_width) {
  if (path.empty()) return Path();
  // The box is not used; the call is made for its failure.
  TRY(bounding_box(path.points()));
  if (!std::isfinite(transform.determinant())) return fail("transform is not finite");
  TRY(work.pace(path.points().size() + stroke.dash_array.size()));
  // One stroke can use up at most its own share, and the units held back return to the page
  // afterwards, even if the stroke fails.
  return work.spend_at_most(max_stroke_work, [&](WorkBudget& part) {
    return stroke_subpaths(stroke, path, transform, part, least_width);
  });
}

}  // namespace vexa::pdf
