#pragma once

#include <cstdint>
#include <memory>

#include "base/geometry.h"
#include "base/result.h"
#include "pdf/fonts/font.h"

namespace vexa::pdf {

class PdfDocument;

// The outline of a character code, or of a CID, in em units with y pointing up. It is built, and charged to
// the document, once for each font.
//
// It is empty for a glyph that marks nothing, and for every glyph of a Type 3 font. Fails when the glyph may
// be visible and we cannot draw it.
Result<std::shared_ptr<const Outline>> glyph_outline(const PdfFont& font, std::uint16_t code,
                                                     PdfDocument& document);

}  // namespace vexa::pdf
