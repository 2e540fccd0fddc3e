// The pixels of a transparency group (ISO 32000-1, 11.4), and the soft mask that they can become (11.5).
#pragma once

#include <vector>

#include "budget/working_memory_pool.h"
#include "pdf/content/paint_op.h"
#include "pdf/raster/group_bounds.h"
#include "pdf/raster/pixel.h"

namespace vexa::pdf {

// A row takes memory only once something is painted on it: forms often declare the whole page as their box.
struct GroupLayer {
  struct Row {
    std::vector<Pixel> pixels;
    std::vector<double> shape;  // The union of the alphas that the group itself has painted.
  };

  PixelBox area;
  bool isolated = false;
  std::vector<Row> rows;
  PoolReservation memory;
};

// The colour that a group has contributed to a pixel whose shape is not zero. A group that is not isolated
// started from a copy of `backdrop`, which is taken out again.
Rgb group_color(Pixel pixel, double shape, bool isolated, Pixel backdrop);

class SoftMask {
 public:
  SoftMask(GroupLayer layer, const SoftMaskParams& params, const Parallelogram& bbox);

  // From 0 to 1.
  double value(int x, int y) const;

 private:
  bool in_bbox(Point point) const;

  GroupLayer layer_;
  SoftMaskParams params_;
  Parallelogram bbox_;
};

}  // namespace vexa::pdf
