/*
 * Stores all subpaths as one run of points, plus the index at which each begins. A move opens a
 * subpath and lines extend the last one, so a move must come first. Curves are halved until each
 * piece is flat, and a flat piece adds a single point. The other functions measure points or
 * recognise a plain rectangle.
 */
#include "pdf/paint/path.h"

namespace vexa::pdf {
namespace {

constexpr std::string_view no_current_point = "path has no current point";
constexpr int max_curve_depth = 16;

using Cubic = std::array<Point, 4>;

Point midpoint(Point p, Point q) { return (p + q) * 0.5; }

// The point that stands for a piece of a curve, or nothing while the piece is not flat.
std::optional<Point> flat_point(const Cubic& q) {
  constexpr double on_chord = 1e-30;
  const Point chord = q[3] - q[0];
  // Each cross product is a control's distance from the chord times the chord's length, so the
  // test below asks that the two distances add up to at most 0.5. With a chord of 10 and controls
  // 0.2 away, both products are 2, and 16 <= 25 holds.
  const double d1 = std::abs(chord.x * (q[1].y - q[3].y) - chord.y * (q[1].x - q[3].x));
  const double d2 = std::abs(chord.x * (q[2].y - q[3].y) - chord.y * (q[2].x - q[3].x));
  if (d1 > on_chord || d2 > on_chord) {
    if ((d1 + d2) * (d1 + d2) <= 0.25 * (chord.x * chord.x + chord.y * chord.y)) return midpoint(q[1], q[2]);
    return std::nullopt;
  }
  // The controls lie along the chord, or the chord has no length, so distances from it say
  // nothing. Second differences measure the bend instead, and the result is the curve's own
  // middle.
  const Point first = q[0] - q[1] * 2 + q[2];
  const Point second = q[1] - q[2] * 2 + q[3];
  if (std::abs(first.x) + std::abs(second.x) + std::abs(first.y) + std::abs(second.y) <= 4) {
    return (q[0] + q[1] * 3 + q[2] * 3 + q[3]) * 0.125;
  }
  return std::nullopt;
}

Status flatten_piece(Path& path, const Cubic& q, int depth, WorkBudget& work) {
  TRY(work.charge(1));
  if (depth > max_curve_depth) return {};
  if (const auto point = flat_point(q)) return path.line_to(*point);

  // De Casteljau's halving: `middle` lies on the curve and is shared by both halves. The first
  // half must go first, as points are appended in order.
  const Point q01 = midpoint(q[0], q[1]);
  const Point q12 = midpoint(q[1], q[2]);
  const Point q23 = midpoint(q[2], q[3]);
  const Point q012 = midpoint(q01, q12);
  const Point q123 = midpoint(q12, q23);
  const Point middle = midpoint(q012, q123);
  TRY(flatten_piece(path, {q[0], q01, q012, middle}, depth + 1, work));
  return flatten_piece(path, {middle, q123, q23, q[3]}, depth + 1, work);
}

}  // namespace

Status Path::move_to(Point point) {
  TRY(points_.push_back(point));
  return starts_.push_back(points_.size() - 1);
}

Status Path::line_to(Point point) {
  if (empty()) return fail(no_current_point);
  return points_.push_back(point);
}

Status Path::close() {
  if (empty()) return {};
  const Subpath last = subpath(subpath_count() - 1);
  // The size test keeps a lone point, which equals itself, from passing as closed; it gets a
  // segment of no length.
  if (last.size() > 1 && last.front() == last.back()) return {};
  return line_to(last.front());
}

Status Path::add_subpath(Subpath points) {
  if (points.empty()) return {};
  TRY(move_to(points.front()));
  for (const Point point : points.subspan(1)) TRY(line_to(point));
  return {};
}

void Path::clear() {
  points_.clear();
  starts_.clear();
}

std::optional<Point> Path::current_point() const {
  if (empty()) return std::nullopt;
  return points_.back();
}

Subpath Path::subpath(std::size_t index) const {
  const std::size_t end = index + 1 < starts_.size() ? starts_[index + 1] : points_.size();
  return points().subspan(starts_[index], end - starts_[index]);
}

Result<Rect> bounding_box(std::span<const Point> points) {
  Rect box{points.front().x, points.front().y, points.front().x, points.front().y};
  bool finite = true;
  for (const Point p : points) {
    // Noted apart, since std::min and std::max pass over a NaN in their second argument.
    finite = finite && p.is_finite();
    box = {std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x), std::max(box.y1, p.y)};
  }
  // Finite ends can still lie too far apart: -1e308 to 1e308 has an infinite width.
  if (!finite || !Point{box.width(), box.height()}.is_finite()) return fail("coordinate is not finite");
  return box;
}

std::optional<Rect> as_upright_rectangle(const Path& path) {
  const std::span<const Point> p = path.points();
  if (path.subpath_count() != 1 || (p.size() != 4 && (p.size() != 5 || p[4] != p[0]))) return std::nullopt;
  const Point beside{p[2].x, p[0].y};
  const Point below{p[0].x, p[2].y};
  // The corners may run either way round. For 0 0, 10 0, 10 5, 0 5 the second is `beside` and the
  // fourth `below`.
  if ((p[1] != beside || p[3] != below) && (p[1] != below || p[3] != beside)) return std::nullopt;
  const Rect box = Rect{p[0].x, p[0].y, p[2].x, p[2].y}.normalized();
  return box.is_finite() && box.width() > 0 && box.height() > 0 ? std::optional(box) : std::nullopt;
}

Status flatten_cubic(Path& path, Point control1, Point control2, Point end, WorkBudget& work) {
  const Point start = TRY(required(path.current_point(), no_current_point));
  TRY(flatten_piece(path, {start, control1, control2, end}, 0, work));
  // A flat piece adds a point from its middle, not its end, so the curve's end is added here.
  return path.line_to(end);
}

}  // namespace vexa::pdf
