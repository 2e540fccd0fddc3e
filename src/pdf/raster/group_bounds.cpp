/*
 * Keeps a stack of transformed boxes and reduces a run's coverage to what all of them admit. Each
 * box gives an interval for every line of samples in the row; the intervals are intersected, and
 * the samples left in each pixel are counted. Each entry also stores the pixels common to it and
 * those below, so narrowing reads just the top one and popping needs no recalculation.
 */
#include "pdf/raster/group_bounds.h"

#include <limits>

#include "pdf/paint/color_bytes.h"
#include "pdf/raster/pixel.h"
#include "pdf/raster/scan_converter.h"

namespace vexa::pdf {
namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// The least and the greatest x of the outline between two heights.
std::pair<double, double> x_range_in_band(const Parallelogram& corners, double top, double bottom) {
  // The range starts inside out, so a band that no edge reaches yields an interval that admits
  // nothing.
  double least = infinity;
  double most = -infinity;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const Point p = corners[i];
    const Point q = corners[(i + 1) % corners.size()];
    if (std::max(p.y, q.y) < top || std::min(p.y, q.y) >= bottom) continue;
    const auto x_at = [&](double y) {
      const double slope = (q.x - p.x) / (q.y - p.y);
      // An edge that ends within the band must not be extended past its end. From (0, 0) to (4,
      // 2), a band from 1 to 3 gives x = 2 and 6, and the 6 is clamped to 4.
      return std::clamp((p.x - p.y * slope) + y * slope, std::min(p.x, q.x), std::max(p.x, q.x));
    };
    // A level edge has no usable slope, so both its ends count.
    for (const double x : p.y == q.y ? std::array{p.x, q.x} : std::array{x_at(top), x_at(bottom)}) {
      least = std::min(least, x);
      most = std::max(most, x);
    }
  }
  return {least, most};
}

}  // namespace

Parallelogram transformed_corners(const Rect& box, const Matrix& matrix) {
  Parallelogram corners = box.corners();
  for (Point& corner : corners) corner = matrix.apply(corner);
  return corners;
}

Status GroupBounds::push(const Parallelogram& corners) {
  const Rect box = TRY(bounding_box(corners));
  const auto& [p0, p1, p2, p3] = corners;
  // Quarter turns count as upright too: the first side may be vertical or horizontal.
  const bool upright = (p0.x == p1.x && p1.y == p2.y) || (p0.y == p1.y && p1.x == p2.x);
  // Adding 1 after the floor takes in the pixel beyond a far edge that lies on a boundary: an edge
  // at 10 reaches to 11.
  const PixelBox touched = enclosing_pixels({box.x0, box.y0, std::floor(box.x1) + 1, std::floor(box.y1) + 1},
                                            {0, 0, max_canvas_side, max_canvas_side});
  // This narrows by the entry that was on top until now, so it has to be worked out before the new
  // one is in place.
  entries_.push_back({corners, box, upright, narrow(touched)});
  return {};
}

PixelBox GroupBounds::narrow(const PixelBox& limit) const {
  return entries_.empty() ? limit : intersect(limit, entries_.back().common_pixels);
}

GroupBounds::Interval GroupBounds::admitted_samples(const Entry& entry, int y, int line) const {
  const double bands = bands_per_pixel_;
  const double samples_per_band = samples_per_side / bands;
  Interval admitted{infinity, -infinity};
  if (!entry.upright) {
    const double top = y + std::floor(line / samples_per_band) / bands;
    const auto [least, most] = x_range_in_band(entry.corners, top, top + 1 / bands);
    // A band that is touched is admitted whole. With 4 bands, x from 1.3 to 2.6 gives bands 5 to
    // 10.
    admitted = {std::floor(least * bands), std::floor(most * bands)};
  } else if (entry.box.y0 < y + 1 && y < entry.box.y1) {
    admitted = {std::floor(entry.box.x0 * bands),
                bands == 1 ? std::ceil(entry.box.x1) - 1 : std::floor(entry.box.x1 * bands)};
  }
  return {admitted.first * samples_per_band, (admitted.last + 1) * samples_per_band - 1};
}

void GroupBounds::restrict_run(int x, int y, std::span<std::uint8_t> coverage) const {
  const int end = x + static_cast<int>(coverage.size());
  std::array<Interval, samples_per_side> lines{};
  lines.fill({1.0 * x * samples_per_side, end * samples_per_side - 1.0});
  bool whole = true;
  for (const Entry& entry : entries_) {
    const Rect& box = entry.box;
    // Such a box would limit no line of this run, so it is skipped, and a run inside all boxes
    // keeps its coverage untouched.
    if (entry.upright && box.x0 <= x && end <= box.x1 && box.y0 <= y && y < box.y1) continue;
    whole = false;
    for (int line = 0; line < samples_per_side; ++line) {
      const Interval admitted = admitted_samples(entry, y, line);
      lines[line] = {std::max(lines[line].first, admitted.first), std::min(lines[line].last, admitted.last)};
    }
  }
  if (whole) return;

  // Between the greatest first and the least last sample every line is admitted, so pixels there
  // need no counting.
  const double solid_first = std::ranges::max(lines, {}, &Interval::first).first;
  const double solid_last = std::ranges::min(lines, {}, &Interval::last).last;
  for (std::size_t i = 0; i < coverage.size(); ++i) {
    const double first = (x + static_cast<int>(i)) * samples_per_side;
    const double last = first + samples_per_side - 1;
    if (first >= solid_first && last <= solid_last) continue;
    double count = 0;
    for (const Interval& line : lines) {
      count += std::max(std::min(line.last, last) - std::max(line.first, first) + 1, 0.0);
    }
    const double share = count / samples_per_pixel;
    // The share is raised to the power 1.5, which leaves 0 and 1 alone but lowers what lies
    // between: a half becomes about 0.35 and a quarter 0.125.
    coverage[i] = div255(coverage[i] * to_byte(std::sqrt(share) * share));
  }
}

}  // namespace vexa::pdf
