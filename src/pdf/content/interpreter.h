// Turns content into paint operations. Each of these runs on its own copy of the caller's state.
#pragma once

#include "pdf/content/paint_context.h"

namespace vexa::pdf {

// Runs content in the context's innermost resource scope.
Status interpret_page_content(PaintContext& context, const ParsedContent& content, GraphicsState state);

// Paints a form as a group, or makes a soft mask of it.
Status run_form_xobject(PaintContext& context, ObjectId id, GraphicsState state,
                        const SoftMaskParams& soft_mask = {});

// Paints a glyph of the state's font, which must be a Type 3 font, as a group.
Status run_glyph_procedure(PaintContext& context, std::uint16_t code, const Matrix& glyph_matrix,
                           GraphicsState state);

}  // namespace vexa::pdf
