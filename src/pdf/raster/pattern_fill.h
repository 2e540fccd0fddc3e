#pragma once

#include "pdf/paint/tiling_pattern.h"
#include "pdf/raster/canvas.h"

namespace vexa::pdf {

// Repeats the pattern's cell over a path in pixels. `base` maps to pixels what the pattern's matrix maps to.
Status fill_path_with_pattern(RasterCanvas& canvas, const Path& path, FillRule rule,
                              const TilingPattern& pattern, const Matrix& base, double alpha);

}  // namespace vexa::pdf
