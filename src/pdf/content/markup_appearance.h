#pragma once

#include "pdf/content/paint_context.h"

namespace vexa::pdf {

// Paints a Highlight, Underline, Squiggly, StrikeOut, Square, Circle, Line, Ink or Text annotation from its
// geometry and colours (ISO 32000-1, 12.5.6). Any other subtype paints nothing.
Status synthesize_markup_appearance(PaintContext& context, const PdfObject& annotation);

}  // namespace vexa::pdf
