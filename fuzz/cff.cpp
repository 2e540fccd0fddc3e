// A font in the Compact Font Format.

#include "harness.h"
#include "pdf/fonts/cff_font.h"
#include "pdf/fonts/type2_charstring.h"

namespace vexa::fuzz {

void fuzz_one(ByteView input, const StopTest& stop) {
  pdf::PdfBudget budget(reader_context(stop).limits);
  const auto font = pdf::parse_cff_font(input, budget);
  for (std::uint16_t glyph = 0; font && glyph < 64; ++glyph)
    ignore(pdf::cff_glyph_outline(*font, glyph, budget));
}

}  // namespace vexa::fuzz
