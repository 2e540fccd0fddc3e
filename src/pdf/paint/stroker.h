#pragma once

#include "pdf/paint/path.h"
#include "pdf/paint/stroke_params.h"

namespace vexa::pdf {

// The area that a stroke covers, as a polygon for each segment, join and cap. They all run the same way
// round, so the non-zero rule paints their union.
//
// The linear part of `transform` maps user space to the space of `path` and of the result. A line width of 0
// is one unit of that space (ISO 32000-1, 8.4.3.2), and any other is at least `least_width` units. A subpath
// is closed when it ends where it began.
Result<Path> stroke_path(const StrokeParams& stroke, const Path& path, const Matrix& transform,
                         WorkBudget& work, double least_width = 0);

}  // namespace vexa::pdf
