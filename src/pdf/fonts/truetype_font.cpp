/*
 * Loads embedded TrueType programs and turns single glyphs into outlines in em units. The loaders
 * go through load_file, which keeps the font's bytes and the tables parsed from them in one shared
 * object. The two loaders for simple fonts also fill a table from character code to glyph index.
 * truetype_glyph_outline later reads a glyph out of such a shared object, and charges the
 * outline's memory before reserving it.
 */
#include "pdf/fonts/truetype_font.h"

#include <algorithm>

#include "codecs/truetype.h"
#include "pdf/fonts/encoding.h"
#include "pdf/fonts/glyph_names.h"
#include "pdf/fonts/quadratic.h"

namespace vexa::pdf {

struct TrueTypeFile {
  StreamData data;
  codecs::TrueTypeFont tables;  // Views of `data`.
};

namespace {

using TableParser = Result<codecs::TrueTypeFont> (*)(ByteView);

Result<std::shared_ptr<const TrueTypeFile>> load_file(StreamData data, TableParser parse, PdfBudget& budget) {
  TRY(budget.poll(data.size()));
  // The views taken here are still used once `data` has moved into the struct, so moving a
  // StreamData must leave its bytes at the same address.
  const codecs::TrueTypeFont tables = TRY(parse(data.view()));
  return std::make_shared<const TrueTypeFile>(TrueTypeFile{std::move(data), tables});
}

// Between two control points lies an implied point of the curve, halfway.
void append_contour(Outline& outline, const codecs::GlyphContour& contour, double units_per_em) {
  // Indexes wrap around, so index `count` is the first point again. The contour must not be empty,
  // or the remainder would divide by zero.
  const std::size_t count = contour.size();
  const auto is_on_curve = [&](std::size_t index) { return contour[index % count].on_curve; };
  const auto point = [&](std::size_t index) {
    return Point{contour[index % count].x / units_per_em, contour[index % count].y / units_per_em};
  };
  const auto end_of_curve = [&](std::size_t control) {
    return is_on_curve(control + 1) ? point(control + 1) : (point(control) + point(control + 1)) * 0.5;
  };

  // If point 0 is a control point, the contour starts where that point's curve ends. The last step
  // of the loop then draws this curve and so closes the contour.
  outline.push_back({OutlineElement::Kind::move_to, {is_on_curve(0) ? point(0) : end_of_curve(0)}});
  for (std::size_t index = 1; index <= count; ++index) {
    if (!is_on_curve(index)) {
      // An on-curve point after a control point adds nothing, since this curve already ended
      // there.
      append_quadratic(outline, point(index), end_of_curve(index));
    } else if (is_on_curve(index - 1)) {
      outline.push_back({OutlineElement::Kind::line_to, {point(index)}});
    }
  }
}

}  // namespace

Result<std::shared_ptr<const TrueTypeFile>> load_truetype_file(StreamData data, PdfBudget& budget) {
  return load_file(std::move(data), codecs::parse_truetype, budget);
}

Result<TrueTypeProgram> load_win_ansi_truetype(StreamData data, PdfBudget& budget) {
  TRY(budget.charge_decoded(sizeof(GlyphIndexes)));
  TrueTypeProgram program;
  program.file = TRY(load_file(std::move(data), codecs::parse_truetype_with_cmap, budget));
  for (char32_t code = 0; code < simple_code_count; ++code) {
    // A name without a code point falls back to the code itself as the character.
    const char32_t character = glyph_list_code_point(win_ansi_encoding[code]).value_or(code);
    program.code_to_gid[code] = codecs::truetype_glyph_index(program.file->tables, character);
  }
  return program;
}

Result<TrueTypeProgram> load_symbolic_truetype(StreamData data, PdfBudget& budget) {
  TRY(budget.charge_decoded(sizeof(GlyphIndexes)));
  TrueTypeProgram program;
  // Has to come before the next step, which moves `data` away.
  program.code_to_gid = TRY(codecs::truetype_mac_roman_glyphs(data.view()));
  program.file = TRY(load_truetype_file(std::move(data), budget));
  return program;
}

Result<Outline> truetype_glyph_outline(const TrueTypeFile& file, std::uint16_t glyph, PdfBudget& budget) {
  const codecs::GlyphOutline contours = TRY(codecs::read_truetype_glyph(file.tables, glyph));
  // A contour of n points gives one move and at most n lines or curves: a square of four corners
  // takes 5 elements.
  std::size_t most_elements = 0;
  for (const codecs::GlyphContour& contour : contours) most_elements += contour.size() + 1;
  TRY(budget.charge_decoded(most_elements * sizeof(OutlineElement)));
  TRY(budget.poll(most_elements * sizeof(OutlineElement)));

  Outline outline;
  outline.reserve(most_elements);
  for (const codecs::GlyphContour& contour : contours) {
    if (!contour.empty()) append_contour(outline, contour, file.tables.units_per_em);
  }
  return outline;
}

}  // namespace vexa::pdf
