// The background, border, bevel and comb dividers of a widget (ISO 32000-1, 12.5.4 and 12.5.6.19).
#pragma once

#include "pdf/content/widget.h"

namespace vexa::pdf {

// A border of unknown style is stroked as a solid one, but gets no comb dividers.
enum class BorderStyle { solid, dashed, beveled, inset, underline, unknown };

struct WidgetFrame {
  // Empty means that no background is painted.
  AnnotationColor background;
  AnnotationColor border_color;
  BorderStyle style = BorderStyle::solid;
  double border_width = 0;
  PdfObject dash;  // Unresolved.

  bool has_bevel() const { return style == BorderStyle::beveled || style == BorderStyle::inset; }
  // The bevel is a second band as wide as the border, so a width of 2 takes up 4 on each side.
  double allowance() const { return has_bevel() ? 2 * border_width : border_width; }
};

Result<WidgetFrame> read_widget_frame(PdfDocument& document, const PdfObject& annotation,
                                      const PdfObject& characteristics, const Widget& widget);

Status paint_widget_frame(PaintContext& context, const Widget& widget, const WidgetFrame& frame);

}  // namespace vexa::pdf
