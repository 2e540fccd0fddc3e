#include "pdf/fonts/font.h"

#include <array>
#include <utility>

#include "base/text.h"
#include "base/utf8.h"
#include "pdf/fonts/standard_faces.h"

namespace vexa::pdf {
namespace {

constexpr double courier_width = 600;
constexpr double unknown_width = 500;

std::string_view expand_abbreviation(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> abbreviations = {{
      {"Helv", "Helvetica"},
      {"HeBo", "Helvetica-Bold"},
      {"HeOb", "Helvetica-Oblique"},
      {"HeBI", "Helvetica-BoldOblique"},
      {"Cour", "Courier"},
      {"CoBo", "Courier-Bold"},
      {"TiRo", "Times-Roman"},
      {"TiBo", "Times-Bold"},
      {"TiIt", "Times-Italic"},
  }};
  for (const auto& [abbreviation, full] : abbreviations) {
    if (name == abbreviation) return full;
  }
  return name;
}

// The standard face that stands in for a font known only by a name such as "Arial,Bold" or "CourierNewPSMT":
// of the family and style that the words of the name suggest, and Helvetica where they suggest none.
const StandardFace& substitute_face(std::string_view name) {
  const std::string lower = to_ascii_lower(name);
  const auto has = [&](std::string_view word) { return lower.find(word) != std::string::npos; };
  if (has("dingbat")) return *find_standard_face("ZapfDingbats");
  if (has("symbol")) return *find_standard_face("Symbol");
  using Family = std::array<std::string_view, 4>;  // Regular, bold, slanted, bold and slanted.
  static constexpr Family courier = {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"};
  static constexpr Family times = {"Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic"};
  static constexpr Family helvetica = {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique",
                                       "Helvetica-BoldOblique"};
  const Family& family = has("courier") || has("mono")                    ? courier
                         : has("times") || (has("serif") && !has("sans")) ? times
                                                                          : helvetica;
  const bool bold = has("bold") || has("black") || has("heavy");
  const bool slanted = has("italic") || has("oblique");
  return *find_standard_face(family[(bold ? 1 : 0) + (slanted ? 2 : 0)]);
}

PdfFont standard_font(const StandardFace& face) {
  const BuiltinProgram program = builtin_program(face, face.is_latin() ? win_ansi_encoding : *face.encoding);
  PdfFont font{.base_name = std::string(face.name), .program = program, .has_unicode = face.is_latin()};
  apply_standard_metrics(font, program);
  return font;
}

}  // namespace

double glyph_width(const PdfFont& font, std::uint16_t code) {
  if (font.cid_metrics) {
    const auto found = font.cid_metrics->cid_widths.find(code);
    return found != font.cid_metrics->cid_widths.end() ? found->second : font.cid_metrics->default_width;
  }
  if (code >= font.first_char && code - font.first_char < font.widths.size()) {
    return font.widths[code - font.first_char];
  }
  if (code < font.standard_widths.size()) return font.standard_widths[code];
  return font.base_name.starts_with("Courier") ? courier_width : unknown_width;
}

SharedFont standard_font_from_name(std::string_view name) {
  name = expand_abbreviation(name);
  if (const StandardFace* face = find_standard_face(name))
    return std::make_shared<PdfFont>(standard_font(*face));
  // Its glyphs are drawn, and advance, as those of the face that stands in for it. Its box is that of the
  // default font, as for any name that is not one of the standard 14.
  PdfFont substitute = standard_font(substitute_face(name));
  const StandardFace& default_face = *find_standard_face("Helvetica");
  substitute.base_name = to_valid_utf8(name);
  substitute.descent = default_face.descent;
  substitute.ascent = default_face.ascent;
  return std::make_shared<PdfFont>(std::move(substitute));
}

SharedFont with_standard_codes(const PdfFont& font) {
  const auto& own = std::get<BuiltinProgram>(font.program);
  auto recoded = std::make_shared<PdfFont>(standard_font(*own.face));
  const GlyphIndexes& glyphs = std::get<BuiltinProgram>(recoded->program).code_to_gid;
  for (std::uint16_t code = 0; code < simple_code_count; ++code) {
    // Where the encodings differ, the font's own width is that of another glyph.
    const bool agree = own.code_to_gid[code] == glyphs[code];
    recoded->widths.push_back(agree ? glyph_width(font, code) : recoded->standard_widths[code]);
  }
  recoded->descent = font.descent;
  recoded->ascent = font.ascent;
  return recoded;
}

}  // namespace vexa::pdf
