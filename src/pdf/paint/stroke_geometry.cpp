/*
 * Builds the shapes that strokes are made of: the wedge on the outer side of a join, and the
 * pieces that a dash pattern leaves of a subpath. create checks the pattern and finds where the
 * phase begins in it. split then walks a subpath from that point, segment by segment, carrying the
 * place in the pattern and the unfinished piece round the corners. Dash lengths are measured in
 * user space, while the points stay in the space of the subpath.
 */
#include "pdf/paint/stroke_geometry.h"

#include <numeric>

namespace vexa::pdf {

// Fewer than three points give 0. Taking the points relative to the first keeps the products small
// for a polygon far from the origin.
double shoelace_sum(Subpath polygon) {
  double sum = 0;
  for (std::size_t i = 1; i + 1 < polygon.size(); ++i) {
    sum += cross(polygon[i] - polygon[0], polygon[i + 1] - polygon[0]);
  }
  return sum;
}

// The directions must pass needs_join, because the tip is found by dividing by their cross
// product. For in (1, 0), out (0, 1) and half width h, the outer corners are (0, -h) and (h, 0)
// and the tip is (h, -h), about 1.41h away, so a miter limit of 1.4 gives the bevel.
Polyline join_wedge(Point in, Point out, double half_width, const StrokeParams& stroke) {
  const double turn = cross(in, out);
  const double outward = turn > 0 ? -half_width : half_width;
  const Point first = left_normal(in) * outward;
  const Point last = left_normal(out) * outward;
  if (stroke.join == LineJoin::miter) {
    const Point tip = first + in * (cross(last - first, out) / turn);
    if (length(tip) <= half_width * stroke.miter_limit) return {{}, first, tip, last};
  }
  return {{}, first, last};
}

Dasher::Dasher(std::span<const double> lengths, const Matrix& transform)
    : lengths_(lengths), transform_(transform) {
  // The entries of an odd array are dashes and gaps by turns.
  const int rounds = lengths.size() % 2 == 0 ? 1 : 2;
  cycle_entries_ = rounds * lengths.size();
  cycle_length_ = rounds * std::accumulate(lengths.begin(), lengths.end(), 0.0);
}

Result<Dasher> Dasher::create(const StrokeParams& stroke, const Matrix& transform, WorkBudget& work) {
  Dasher dasher(stroke.dash_array, transform);
  if (transform.determinant() == 0) return fail("dashes under a singular transform");
  if (!std::isfinite(dasher.cycle_length_) || dasher.cycle_length_ <= 0) return fail("invalid dash pattern");

  // With dashes 3 2 and phase 4, the loop uses up the dash, has 1 left, and starts in the gap with
  // 1 to go. A phase of -1 first becomes 4.
  double offset = std::fmod(stroke.dash_phase, dasher.cycle_length_);
  if (offset < 0) offset += dasher.cycle_length_;
  std::size_t entry = 0;
  while (offset > 0) {
    TRY(work.charge(1));
    if (dasher.entry_length(entry) > offset) break;
    offset -= dasher.entry_length(entry);
    entry = (entry + 1) % dasher.cycle_entries_;
  }
  dasher.start_ = {entry, dasher.entry_length(entry) - offset};
  return dasher;
}

Result<std::vector<Polyline>> Dasher::split(Subpath subpath, WorkBudget& work) const {
  Walk walk{start_};
  for (std::size_t i = 1; i < subpath.size(); ++i) TRY(walk_segment(walk, subpath[i - 1], subpath[i], work));
  std::vector<Polyline>& pieces = walk.pieces;
  if (!walk.piece.empty()) pieces.push_back(std::move(walk.piece));

  const Point start = subpath.front();
  // A single piece is left alone, since it would be joined to itself.
  if (pieces.size() > 1 && subpath.back() == start && pieces.front().front() == start &&
      pieces.back().back() == start) {
    pieces.back().insert(pieces.back().end(), pieces.front().begin() + 1, pieces.front().end());
    pieces.front() = std::move(pieces.back());
    pieces.pop_back();
  }
  return std::move(pieces);
}

Status Dasher::walk_segment(Walk& walk, Point from, Point to, WorkBudget& work) const {
  const double total = length(unmap_vector(transform_, to - from));
  if (!std::isfinite(total)) return fail("coordinate is not finite");
  TRY(work.charge(1));
  if (total / cycle_length_ * cycle_entries_ > work.remaining()) return fail("too many dashes");

  // The end point is returned exactly, not interpolated, because split compares the ends of pieces
  // with the start for equality.
  const auto point_at = [&](double t) { return t == total ? to : from + (to - from) * (t / total); };
  const double negligible = std::max(total, 1.0) * 0x1p-49;
  for (double t = 0; total - t > negligible;) {
    TRY(work.charge(2));
    if (walk.position.remaining <= 0) {
      end_entry(walk, point_at(t));
      continue;
    }
    const double step = std::min(walk.position.remaining, total - t);
    double next = t + step;
    if (total - next <= negligible) next = total;
    // A step too small to change t would never bring the loop nearer to its end.
    if (next == t) return fail("dashes are too short for their line");
    if (walk.position.entry % 2 == 0) {
      if (walk.piece.empty()) walk.piece.push_back(point_at(t));
      walk.piece.push_back(point_at(next));
    }
    walk.position.remaining -= step;
    t = next;
  }
  return {};
}

void Dasher::end_entry(Walk& walk, Point at) const {
  const std::size_t entry = walk.position.entry;
  // A dash of no length never gathers points in walk.piece, so its piece is made here.
  if (entry % 2 == 0 && entry_length(entry) == 0) walk.pieces.push_back({at, at});
  if (!walk.piece.empty()) walk.pieces.push_back(std::exchange(walk.piece, {}));
  const std::size_t next = (entry + 1) % cycle_entries_;
  walk.position = {next, entry_length(next)};
}

}  // namespace vexa::pdf
