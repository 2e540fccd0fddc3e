#pragma once

#include <array>
#include <span>
#include <vector>

#include "base/result.h"
#include "pdf/raster/pixel_box.h"

namespace vexa::pdf {

// A box under a transform, with its corners in order around it.
using Parallelogram = std::array<Point, 4>;

Parallelogram transformed_corners(const Rect& box, const Matrix& matrix);

// The bounding boxes of the open groups and of the pattern cell in hand, in pixels. Unlike a clip they admit
// every sample that they touch, so that content which reaches right up to its box loses nothing.
class GroupBounds {
 public:
  explicit GroupBounds(bool antialias) : bands_per_pixel_(antialias ? 4 : 1) {}

  // Fails for a coordinate that is not finite.
  Status push(const Parallelogram& corners);
  void pop() { entries_.pop_back(); }

  std::size_t size() const { return entries_.size(); }

  // The pixels of `limit` that may be within all the boxes.
  PixelBox narrow(const PixelBox& limit) const;

  // Scales the coverage of each pixel of a run that begins at (x, y) by what the boxes leave of it.
  void restrict_run(int x, int y, std::span<std::uint8_t> coverage) const;

 private:
  struct Entry {
    Parallelogram corners;
    Rect box;
    bool upright = false;
    PixelBox common_pixels;  // Of this entry and those before it.
  };

  // Samples of one line; both ends are included.
  struct Interval {
    double first = 0;
    double last = 0;
  };

  Interval admitted_samples(const Entry& entry, int y, int line) const;

  int bands_per_pixel_;
  std::vector<Entry> entries_;
};

}  // namespace vexa::pdf
