#pragma once

#include "base/result.h"
#include "pdf/fonts/encoding.h"
#include "pdf/fonts/font_program.h"
#include "pdf/reader/document.h"

namespace vexa::pdf {

// Finds the glyph procedure of each code that `encoding`, the font's own, gives a name.
Result<Type3Font> load_type3_font(PdfDocument& document, const PdfObject& dictionary,
                                  const FontEncoding& encoding);

}  // namespace vexa::pdf
