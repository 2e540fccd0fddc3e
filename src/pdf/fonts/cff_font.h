// Name-keyed font programs in the Compact Font Format (Adobe Technical Note 5176).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

#include "base/geometry.h"
#include "pdf/fonts/cff_data.h"
#include "pdf/fonts/encoding.h"
#include "pdf/reader/stream_data.h"

namespace vexa::pdf {

// Views the bytes that it was parsed from.
struct CffFont {
  std::map<std::string_view, std::uint16_t> glyphs_by_name;  // The first glyph of each name.
  CodeNames code_names{};                                    // The built-in encoding.
  CffIndex char_strings;
  CffIndex local_subrs;
  CffIndex global_subrs;
  Matrix font_matrix = Matrix::scaling(0.001, 0.001);
};

// Refuses font sets, CID-keyed fonts and charstrings other than Type 2.
Result<CffFont> parse_cff_font(ByteView data, PdfBudget& budget);

struct CffProgram {
  StreamData data;
  CffFont font;
  GlyphIndexes code_to_gid{};  // 0, the missing glyph, where the font has none of the code's name.
};

Result<std::shared_ptr<const CffProgram>> load_type1c_program(StreamData data, const FontEncoding& encoding,
                                                              PdfBudget& budget);

}  // namespace vexa::pdf
