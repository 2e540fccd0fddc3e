// Reads glyph outlines, advances and character maps from sfnt fonts with TrueType outlines.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"

namespace vexa::codecs {

// Validated views of a font program, which must outlive this. Only the two parse functions fill it.
struct TrueTypeFont {
  ByteView hmtx;
  ByteView loca;
  ByteView glyf;
  ByteView cmap_subtable;         // Empty when parsed without a cmap.
  std::uint16_t cmap_format = 0;  // 4 or 12, or 0 without a cmap.
  std::uint16_t units_per_em = 0;
  std::uint16_t num_glyphs = 0;
  std::uint16_t num_h_metrics = 0;
  bool long_loca_offsets = false;
};

// Takes time in proportion to the number of glyphs: keep the result rather than parse for each glyph.
Result<TrueTypeFont> parse_truetype(ByteView data);

// Also picks a Unicode cmap subtable: the last of format 12, else the first of format 4.
Result<TrueTypeFont> parse_truetype_with_cmap(ByteView data);

// 0 when the font does not map the code point.
std::uint16_t truetype_glyph_index(const TrueTypeFont& font, char32_t code_point);

// In font units. Nothing for a glyph beyond the font.
std::optional<std::uint16_t> truetype_glyph_advance(const TrueTypeFont& font, std::uint16_t glyph);

// The glyph of each character code, from a Macintosh Roman subtable of format 0. Only `cmap` is looked at.
Result<std::array<std::uint16_t, 256>> truetype_mac_roman_glyphs(ByteView data);

// In font units, with y pointing up.
struct GlyphPoint {
  double x = 0;
  double y = 0;
  bool on_curve = false;

  bool operator==(const GlyphPoint&) const = default;
};

using GlyphContour = std::vector<GlyphPoint>;
using GlyphOutline = std::vector<GlyphContour>;

// Contours and points in the font's order, with the components of a composite already in place. The glyph and
// each component, at any depth, cost one of `outline_budget`.
Result<GlyphOutline> read_truetype_glyph(const TrueTypeFont& font, std::uint16_t glyph,
                                         std::uint64_t outline_budget = 1024);

}  // namespace vexa::codecs
