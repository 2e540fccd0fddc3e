#pragma once

#include "pdf/paint/shading.h"
#include "pdf/svg/svg_state.h"

namespace vexa::pdf {

// Paints what an axial shading covers of the page as a linear gradient, whose stops follow the shading's
// functions to within one step of a channel. Fails for a radial shading.
Status write_shading(SvgOutput& output, SvgState state, const Shading& shading, const Matrix& to_page,
                     const Rect& page_box);

}  // namespace vexa::pdf
