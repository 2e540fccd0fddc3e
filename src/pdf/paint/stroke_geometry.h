// What the path stroker and the glyph stroker have in common.
#pragma once

#include <vector>

#include "pdf/paint/path.h"
#include "pdf/paint/stroke_params.h"
#include "pdf/paint/vectors.h"

namespace vexa::pdf {

using Polyline = std::vector<Point>;

// No stroke of a path, and no dashing of a glyph's contour, may take more units of work than this.
inline constexpr std::uint64_t max_stroke_work = 1'000'000;

// The sum of the lengths to which the two unit vectors are mapped, which no unit vector exceeds.
inline double stretch_bound(const Matrix& m) { return length({m.a, m.b}) + length({m.c, m.d}); }

// Twice the signed area.
double shoelace_sum(Subpath polygon);

// Whether a line that arrives and leaves in these unit directions has a join: not when it goes straight on,
// nor when it turns right round.
inline bool needs_join(Point in, Point out) { return std::abs(cross(in, out)) >= 1e-12; }

// The miter or bevel that fills the outer side of a join at the origin.
Polyline join_wedge(Point in, Point out, double half_width, const StrokeParams& stroke);

// Cuts subpaths into the pieces that a dash pattern draws (ISO 32000-1, 8.4.3.6).
class Dasher {
 public:
  // `transform` maps the pattern's user space to the space of the subpaths. The dash array must not be empty,
  // and is borrowed.
  static Result<Dasher> create(const StrokeParams& stroke, const Matrix& transform, WorkBudget& work);

  // A dash of no length is a piece of two equal points. One across the start of a closed subpath is one
  // piece.
  Result<std::vector<Polyline>> split(Subpath subpath, WorkBudget& work) const;

 private:
  struct Position {
    std::size_t entry = 0;  // Even for a dash, odd for a gap.
    double remaining = 0;
  };

  struct Walk {
    Position position;
    Polyline piece;
    std::vector<Polyline> pieces;
  };

  Dasher(std::span<const double> lengths, const Matrix& transform);

  double entry_length(std::size_t entry) const { return lengths_[entry % lengths_.size()]; }
  Status walk_segment(Walk& walk, Point from, Point to, WorkBudget& work) const;
  void end_entry(Walk& walk, Point at) const;

  std::span<const double> lengths_;
  Matrix transform_;
  std::size_t cycle_entries_;
  double cycle_length_;
  Position start_;
};

}  // namespace vexa::pdf
