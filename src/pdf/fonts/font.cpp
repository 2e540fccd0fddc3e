#include "pdf/fonts/font.h"

#include <array>
#include <utility>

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
  auto font = std::make_shared<PdfFont>();
  font->base_name = to_valid_utf8(expand_abbreviation(name));
  const StandardFace* face = find_standard_face(font->base_name);
  font->has_unicode = face == nullptr || face->is_latin();
  if (face == nullptr) {
    font->program = NoProgram{"the font is not embedded", {' '}};
    return font;
  }
  const BuiltinProgram program =
      builtin_program(*face, face->is_latin() ? win_ansi_encoding : *face->encoding);
  apply_standard_metrics(*font, program);
  font->program = program;
  return font;
}

}  // namespace vexa::pdf
