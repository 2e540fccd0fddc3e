// How the codes of a simple font name its glyphs (ISO 32000-1, 9.6.6).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "base/result.h"
#include "pdf/fonts/font.h"
#include "pdf/reader/document.h"

namespace vexa::pdf {

// The glyph name of each code; empty where there is none.
using CodeNames = std::array<std::string_view, simple_code_count>;

inline constexpr std::string_view notdef_name = ".notdef";

extern const CodeNames standard_encoding;
extern const CodeNames win_ansi_encoding;
extern const CodeNames mac_roman_encoding;
extern const CodeNames mac_expert_encoding;
extern const CodeNames cff_expert_encoding;
extern const CodeNames symbol_encoding;
extern const CodeNames zapf_dingbats_encoding;

// What a font's /Encoding says.
struct FontEncoding {
  struct Difference {
    std::string as_written;
    std::string name;  // Without "#" escapes.
  };

  const CodeNames* base = nullptr;  // Null when none that we know is named.
  bool base_is_unknown = false;
  bool has_differences = false;  // Whether a /Differences array is given, be it empty.
  std::map<std::uint8_t, Difference> differences;

  // `own` is the font's built-in encoding.
  const CodeNames& base_or(const CodeNames& own) const { return base != nullptr ? *base : own; }

  // `names` with the differences, which the result views, in place.
  CodeNames apply_differences(CodeNames names) const;
};

// `value` is resolved; what is neither a name nor a dictionary says nothing. Fails for malformed differences.
Result<FontEncoding> read_encoding(PdfDocument& document, const PdfObject& value);

// The text of all 256 codes, for a font without a /ToUnicode map.
Result<UnicodeMap> encoding_unicode_map(const FontEncoding& encoding, const CodeNames& own,
                                        PdfBudget& budget);

}  // namespace vexa::pdf
