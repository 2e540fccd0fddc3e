/*
 * Executes the text operators of a content run: run either changes the text state or the matrices,
 * or hands a string to show. There each element of the operand moves the pen or is split into
 * glyphs, and each glyph is painted before the pen advances past it. Font, size and spacing live
 * in the graphics state shared with the caller, while the pen and the start of the line are
 * matrices kept here. Glyph placement therefore depends on the operators that ran before.
 */
#include "pdf/content/text_operators.h"

#include <cmath>

#include "base/arithmetic.h"
#include "base/text.h"
#include "base/utf8.h"
#include "pdf/content/interpreter.h"

namespace vexa::pdf {
namespace {

constexpr std::int32_t invisible_render_mode = 3;

// The map has 16-bit keys. Without the range check the cast would wrap, and code 0x10041 would get
// the text of 0x0041.
std::optional<std::string> mapped_text(const PdfFont& font, std::uint32_t code) {
  if (!font.to_unicode || code > 0xFFFF) return std::nullopt;
  const auto entry = font.to_unicode->find(static_cast<std::uint16_t>(code));
  if (entry == font.to_unicode->end()) return std::nullopt;
  return entry->second;
}

// How far a glyph moves the pen in text space, before spacing and horizontal scaling.
Point displacement(const PdfFont& font, std::uint16_t code, double font_size) {
  const double width = glyph_width(font, code) * font_size;
  // Type 3 widths are in the font's own glyph space, so its matrix converts them, and they may
  // also move the pen vertically.
  if (const Type3Font* type3 = font.type3())
    return {width * type3->font_matrix.a, width * type3->font_matrix.b};
  // Other fonts give widths in thousandths of an em: 500 at size 12 moves the pen by 6.
  return {width / 1000, 0};
}

}  // namespace

// One decoded character. For a font with a cmap, the code is the CID and not the bytes of the
// string.
struct TextOperators::Glyph {
  std::uint16_t code = 0;
  std::optional<std::string> unicode;
  bool separates_words = false;
};

// Accepts whatever starts with T. A name that run does not know falls through set_text_state,
// which matches nothing and succeeds, so it has no effect.
bool is_text_operator(std::string_view name) {
  return name.starts_with('T') || is_one_of(name, {"BT", "'", "\""});
}

Status TextOperators::run(std::string_view name, Operands operands) {
  // Text outside BT and ET is invalid, but viewers show it, so dropping it would lose content.
  if (is_one_of(name, {"Tj", "TJ", "'", "\""})) return show(name, operands);
  if (name == "BT") {
    text_matrix_ = line_matrix_ = Matrix{};
  } else if (name == "Td" || name == "TD") {
    const auto [x, y] = TRY(leading_numbers<2>(operands));
    // "0 -14 TD" sets a leading of 14, so a later T* moves down by the same 14.
    if (name == "TD") state_.leading = -y;
    move_line(x, y);
  } else if (name == "Tm") {
    text_matrix_ = line_matrix_ = TRY(leading_matrix(operands));
  } else if (name == "T*") {
    move_line(0, -state_.leading);
  } else {
    TRY(set_text_state(name, operands));
  }
  return {};
}

Status TextOperators::set_text_state(std::string_view name, Operands operands) {
  if (name == "Tf") return set_font(operands);
  if (name == "Tc") state_.char_spacing = TRY(leading_number(operands));
  if (name == "Tw") state_.word_spacing = TRY(leading_number(operands));
  // The operand is a percentage: 50 is stored as 0.5.
  if (name == "Tz") state_.horizontal_scaling = TRY(leading_number(operands)) / 100;
  if (name == "TL") state_.leading = TRY(leading_number(operands));
  if (name == "Ts") state_.text_rise = TRY(leading_number(operands));
  // The cast saturates because a stream may hold a number outside the range of the integer.
  if (name == "Tr") state_.render_mode = saturating_cast<std::int32_t>(TRY(leading_number(operands)));
  return {};
}

Status TextOperators::set_font(Operands operands) {
  if (operands.empty() || !operands[0].as_name()) return fail("Tf without a font name");
  const FontResource* const font = context_.scopes().find(&PageResources::fonts, *operands[0].as_name());
  // A name that no scope knows is not an error. The font becomes null and show falls back to
  // Helvetica.
  state_.font = font != nullptr ? TRY(font->load()) : nullptr;
  state_.font_size = TRY(leading_number(operands.subspan(1)));
  return {};
}

// The offset counts from the start of the current line, not from the pen, and is measured in the
// line's own units: if the line matrix doubles sizes, 10 moves by 20.
void TextOperators::move_line(double x, double y) {
  text_matrix_ = line_matrix_ = concat_matrix(Matrix::translation(x, y), line_matrix_);
}

// Leaves the line matrix alone, so that the next Td or T* still starts from the beginning of the
// line.
void TextOperators::advance(double x, double y) {
  text_matrix_ = concat_matrix(Matrix::translation(x, y), text_matrix_);
}

Status TextOperators::show(std::string_view name, Operands operands) {
  if (operands.empty()) return fail("no text to show");
  if (name == "\"") {
    // The operands are word spacing, character spacing and string, in that order. Both spacings
    // stay in force afterwards.
    const auto [word_spacing, char_spacing] = TRY(leading_numbers<2>(operands));
    state_.word_spacing = word_spacing;
    state_.char_spacing = char_spacing;
  }
  if (name == "'" || name == "\"") move_line(0, -state_.leading);

  const PdfFont& font = state_.font ? *state_.font : *context_.standard_font("Helvetica");
  const Array* const list = operands.back().as_array();
  // A lone string is treated as a list of one element, so Tj and TJ share the loop.
  for (const PdfObject& element : list != nullptr ? Operands(*list) : operands.last(1)) {
    TRY(context_.document().budget().poll());
    TRY(show_element(font, element));
  }
  return {};
}

Status TextOperators::show_element(const PdfFont& font, const PdfObject& element) {
  if (const auto adjustment = element.as_f64()) {
    // A positive number pulls the pen back by thousandths of an em: -250 at size 12 with no
    // scaling moves it forward by 3.
    advance(-(*adjustment * state_.font_size * state_.horizontal_scaling) / 1000, 0);
  } else if (const PdfString* string = element.as_string()) {
    ByteView text = string->bytes;
    // Checked before the first glyph, so that a string of bad length paints nothing and a two-byte
    // code is never read past the end.
    if (text.size() % (font.cmap ? 2 : font.code_length()) != 0)
      return fail("text ends inside a character code");
    while (!text.empty()) TRY(show_glyph(font, TRY(next_glyph(font, text))));
  }
  return {};
}

Result<TextOperators::Glyph> TextOperators::next_glyph(const PdfFont& font, ByteView& text) {
  if (font.cmap) {
    TRY(context_.document().budget().charge_working_memory());
    const CidCode code = TRY(next_cid_from_utf16(*font.cmap, text));
    // Without a to_unicode map the text is the code point itself. With one, a code that it lacks
    // is an error, unlike in the simpler path below.
    if (!font.to_unicode) return Glyph{code.cid, encode_utf8({&code.code_point, 1})};
    return Glyph{code.cid, TRY(required(mapped_text(font, code.code), "character code without a text"))};
  }
  const bool one_byte = font.code_length() == 1;
  const std::uint16_t code = one_byte ? text[0] : load_be<std::uint16_t>(text.data());
  text = text.subspan(font.code_length());
  // Word spacing belongs to the one-byte code 32, so a two-byte code of the same value gets none.
  return Glyph{code, mapped_text(font, code), one_byte && code == ' '};
}

Status TextOperators::show_glyph(const PdfFont& font, const Glyph& glyph) {
  const double size = state_.font_size;
  const double scaling = state_.horizontal_scaling;
  const Point width = displacement(font, glyph.code, size);
  // Spacing is scaled along with the width: width 6, character spacing 1, word spacing 2 and
  // scaling 0.5 advance a space by 4.5.
  const double pen_advance =
      (width.x + state_.char_spacing + (glyph.separates_words ? state_.word_spacing : 0)) * scaling;

  const Matrix m = concat_matrix(text_matrix_, state_.ctm);
  // The rise moves the glyph along the text's own up axis and leaves the pen where it was.
  const Point origin{m.e + state_.text_rise * m.c, m.f + state_.text_rise * m.d};
  // The length in device space of one text unit along the baseline.
  const double unit = std::hypot(m.a, m.b);
  const double device_size = unit * size;

  // Horizontal scaling affects the first axis of the glyph matrix alone. The extent is at least as
  // wide as the unscaled glyph, so negative spacing cannot shrink it below that.
  DrawGlyph op{.font = font,
               .code = glyph.code,
               .glyph_matrix = {m.a * size * scaling, m.b * size * scaling, m.c * size, m.d * size, origin.x,
                                origin.y},
               .ctm = state_.ctm,
               .render_mode = state_.render_mode,
               .unicode = glyph.unicode,
               .extent = {m.e, m.f + state_.text_rise - nominal_descent * device_size,
                          m.e + unit * std::fmax(std::abs(pen_advance), width.x),
                          m.f + state_.text_rise + nominal_ascent * device_size},
               .device_font_size = device_size,
               .fill_rgb = state_.fill_rgb};
  // Unlike the extent, this box uses the font's own ascent and descent. Descent is added, so a
  // value below the baseline is negative.
  if (font.has_unicode) {
    op.text_box = {origin.x, origin.y + font.descent * device_size,
                   origin.x + unit * std::fmax(std::abs(width.x * scaling), width.x),
                   origin.y + font.ascent * device_size};
  }
  TRY(context_.paint(op));
  // Invisible Type 3 text is still passed to paint above, but its procedure does not run.
  if (font.type3() != nullptr && state_.render_mode != invisible_render_mode) {
    TRY(run_glyph_procedure(context_, glyph.code, op.glyph_matrix, state_));
  }
  advance(pen_advance, width.y);
  return {};
}

}  // namespace vexa::pdf
