// A TrueType font.

#include "codecs/truetype.h"
#include "harness.h"

namespace vexa::fuzz {

void fuzz_one(ByteView input, const StopTest& stop) {
  ignore(codecs::truetype_mac_roman_glyphs(input));
  if (const auto font = codecs::parse_truetype_with_cmap(input)) {
    for (const char32_t character : U" Aé€\uF041\uFFFF\U0001F600")
      codecs::truetype_glyph_index(*font, character);
  }
  const auto font = codecs::parse_truetype(input);
  // The bound is inclusive: a font of 10 glyphs is also asked for glyph 10, one past its last. At
  // most 65 glyphs are tried, and a failed parse skips the loop.
  for (std::uint16_t glyph = 0; font && glyph <= std::min<int>(font->num_glyphs, 64) && stop(); ++glyph) {
    codecs::truetype_glyph_advance(*font, glyph);
    ignore(codecs::read_truetype_glyph(*font, glyph));
  }
}

}  // namespace vexa::fuzz
