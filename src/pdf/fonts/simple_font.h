#pragma once

#include "pdf/fonts/font.h"
#include "pdf/reader/document.h"

namespace vexa::pdf {

// Completes a font, which has its base name, from a dictionary of any subtype but /Type0 (ISO 32000-1, 9.6).
// A failure leaves it with what had been read, and NoProgram.
void load_simple_font(PdfDocument& document, const PdfObject& dictionary, PdfFont& font);

}  // namespace vexa::pdf
