#pragma once

#include "pdf/raster/canvas.h"
#include "pdf/raster/image_scaler.h"

namespace vexa::pdf {

// `matrix` maps the unit square to pixels; its origin is the outer corner of the image's first pixel. An
// image is stretched over every pixel that it touches, so one that lies on the pixel grid is copied as it is.
Status draw_image(RasterCanvas& canvas, const ImagePaint& paint, const Matrix& matrix, double alpha);

}  // namespace vexa::pdf
