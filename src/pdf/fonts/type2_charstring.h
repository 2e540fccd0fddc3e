#pragma once

#include <cstdint>

#include "base/geometry.h"
#include "pdf/fonts/cff_font.h"

namespace vexa::pdf {

// Runs a glyph's Type 2 charstring (Adobe Technical Note 5177) and maps the outline through the font matrix.
// Hints and the width are skipped; arithmetic, storage and the accented form of endchar are refused. Each
// token costs a parser step.
Result<Outline> cff_glyph_outline(const CffFont& font, std::uint16_t glyph, PdfBudget& budget);

}  // namespace vexa::pdf
