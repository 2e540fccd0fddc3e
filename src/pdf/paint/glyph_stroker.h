#pragma once

#include "pdf/paint/path.h"
#include "pdf/paint/stroke_params.h"

namespace vexa::pdf {

// As stroke_path, for the outline of a glyph: every contour is closed, and a negative line width or a miter
// limit below 1 fails.
Result<Path> stroke_glyph_outline(const Path& outline, const StrokeParams& stroke, const Matrix& transform,
                                  WorkBudget& work);

}  // namespace vexa::pdf
