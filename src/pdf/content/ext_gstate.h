#pragma once

#include "pdf/content/paint_context.h"

namespace vexa::pdf {

// The gs operator (ISO 32000-1, 8.4.5). The line style reaches the device as the operators w, J, j, M and d;
// then come the alphas and the blend mode, and last the soft mask. Other entries are ignored.
Status apply_ext_gstate(PaintContext& context, const GraphicsState& state, std::string_view name);

}  // namespace vexa::pdf
