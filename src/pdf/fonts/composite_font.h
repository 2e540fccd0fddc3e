#pragma once

#include "pdf/fonts/font.h"
#include "pdf/reader/document.h"

namespace vexa::pdf {

// Completes a font, which has its base name, from a /Type0 dictionary (ISO 32000-1, 9.7). Only an embedded
// TrueType program under /Identity-H can be drawn; under a predefined CMap the text can be read and measured.
// A failure leaves the font with what had been read, and NoProgram.
void load_composite_font(PdfDocument& document, const PdfObject& dictionary, PdfFont& font);

}  // namespace vexa::pdf
