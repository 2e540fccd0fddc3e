#pragma once

#include "pdf/content/operands.h"
#include "pdf/content/paint_context.h"

namespace vexa::pdf {

// What a glyph's extent takes as its height below and above the baseline, in ems, whatever its font says.
inline constexpr double nominal_descent = 0.2;
inline constexpr double nominal_ascent = 0.8;

bool is_text_operator(std::string_view name);

// The text operators (ISO 32000-1, 9.3 and 9.4) of one content run. The text matrices are no part of the
// graphics state: q does not save them, and a form does not inherit them.
class TextOperators {
 public:
  TextOperators(PaintContext& context, GraphicsState& state) : context_(context), state_(state) {}

  Status run(std::string_view name, Operands operands);

 private:
  struct Glyph;

  Status set_text_state(std::string_view name, Operands operands);
  Status set_font(Operands operands);
  void move_line(double x, double y);
  void advance(double x, double y);

  Status show(std::string_view name, Operands operands);
  Status show_element(const PdfFont& font, const PdfObject& element);
  Result<Glyph> next_glyph(const PdfFont& font, ByteView& text);
  Status show_glyph(const PdfFont& font, const Glyph& glyph);

  PaintContext& context_;
  GraphicsState& state_;
  Matrix text_matrix_;
  Matrix line_matrix_;
};

}  // namespace vexa::pdf
