#pragma once

#include "pdf/paint/shading.h"
#include "pdf/raster/canvas.h"

namespace vexa::pdf {

// Paints all that the clip allows. `transform` maps shading space to pixels, and fails when it is singular.
Status paint_shading(RasterCanvas& canvas, const Shading& shading, const Matrix& transform, double alpha);

}  // namespace vexa::pdf
