#pragma once

#include "pdf/raster/canvas.h"

namespace vexa::pdf {

struct SolidPaint {
  Rgb color{};
  double alpha = 1;
  bool antialias = true;  // Else a pixel is painted wholly if half of its samples are inside, or not at all.
};

// The path is in pixels, and every subpath counts as closed.
Status fill_path(RasterCanvas& canvas, const Path& path, FillRule rule, const SolidPaint& paint);

// Moves the sides of a lone rectangle that is thinner than a pixel onto pixel boundaries, at least one pixel
// apart, so that a rule neither fades nor vanishes. Nothing for any other path.
std::optional<Rect> snap_thin_rectangle(const Path& path);

}  // namespace vexa::pdf
