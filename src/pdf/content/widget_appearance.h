#pragma once

#include "pdf/content/paint_context.h"

namespace vexa::pdf {

// Paints a form field's widget or a free-text annotation from its attributes (ISO 32000-1, 12.7.3.3). False,
// with nothing painted, for any other annotation.
Result<bool> synthesize_widget_appearance(PaintContext& context, const PdfObject& annotation);

}  // namespace vexa::pdf
