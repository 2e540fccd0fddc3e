// A loaded font (ISO 32000-1, 9.5 to 9.7): what it takes to measure, read and draw its codes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/fonts/font_program.h"
#include "pdf/fonts/predefined_cmap.h"

namespace vexa::pdf {

// From character code to UTF-8. An empty text means that the code yields none.
using UnicodeMap = std::map<std::uint16_t, std::string>;

struct CidMetrics {
  std::map<std::uint16_t, double> cid_widths;
  double default_width = 1000;
};

// Belongs to the thread that renders its document. Only the outline cache changes after loading.
struct PdfFont {
  std::string base_name;
  FontProgram program;

  std::optional<CidMetrics> cid_metrics;  // Composite fonts only.
  std::optional<PredefinedCMap> cmap;     // Without one, a code is code_length() bytes and is its own CID.

  std::vector<double> widths;
  std::uint64_t first_char = 0;
  std::vector<std::uint16_t> standard_widths;  // By code, when the base name is a standard font's.

  // Fractions of the em.
  double descent = -0.207;
  double ascent = 0.718;

  std::optional<UnicodeMap> to_unicode;
  bool has_unicode = false;  // Whether the codes have a known meaning, with or without the map.

  mutable std::map<std::uint16_t, std::shared_ptr<const Outline>> outline_cache;  // By glyph index.

  std::size_t code_length() const { return cid_metrics ? 2 : 1; }

  // Null for any other kind of font.
  const Type3Font* type3() const { return std::get_if<Type3Font>(&program); }
};

using SharedFont = std::shared_ptr<const PdfFont>;

// The advance of a character code, or of a CID, in thousandths of an em; in glyph space for a Type 3 font.
double glyph_width(const PdfFont& font, std::uint16_t code);

// A font that no dictionary describes: the interpreter's default, or one that a form field names without
// defining it. Abbreviations such as "Helv" are expanded. The Latin faces take WinAnsiEncoding codes, Symbol
// and ZapfDingbats their own. Any other name keeps its name and takes the glyphs and metrics of the standard
// face that its words suggest ("Arial,Bold" those of Helvetica-Bold), Helvetica's where they suggest none.
SharedFont standard_font_from_name(std::string_view name);

// The same face and widths under the codes of standard_font_from_name, whatever the font's own encoding.
// `font` must have a BuiltinProgram.
SharedFont with_standard_codes(const PdfFont& font);

}  // namespace vexa::pdf
