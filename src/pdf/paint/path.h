// Paths of straight segments, which is all that the devices fill, clip and stroke.
#pragma once

#include <optional>
#include <span>

#include "base/geometry.h"
#include "pdf/paint/pooled_vector.h"
#include "pdf/paint/work_budget.h"

namespace vexa::pdf {

enum class FillRule { non_zero, even_odd };

using Subpath = std::span<const Point>;

// Subpaths of at least one point each. The points are charged to the pool while the path lives.
class Path {
 public:
  Path() = default;
  explicit Path(const PoolRef& pool) : points_(pool), starts_(pool) {}

  Status move_to(Point point);

  // Fails without a current point.
  Status line_to(Point point);

  // Returns to the first point of the last subpath, if there is one and a segment has not already done so.
  Status close();

  Status add_subpath(Subpath points);
  void clear();

  bool empty() const { return points_.empty(); }
  std::optional<Point> current_point() const;
  std::size_t subpath_count() const { return starts_.size(); }
  Subpath subpath(std::size_t index) const;

  // Those of all subpaths, in order.
  std::span<const Point> points() const { return points_.items(); }

 private:
  PooledVector<Point> points_;
  PooledVector<std::size_t> starts_;
};

// The box around at least one point. Fails unless they, and their distances, are finite.
Result<Rect> bounding_box(std::span<const Point> points);

// The normalised rectangle, if the path is just one, with sides that are parallel to the axes and not empty.
std::optional<Rect> as_upright_rectangle(const Path& path);

// Appends the cubic Bézier curve from the current point as lines that stray by about half a unit at most.
// Each piece that is examined costs one unit of work.
Status flatten_cubic(Path& path, Point control1, Point control2, Point end, WorkBudget& work);

}  // namespace vexa::pdf
