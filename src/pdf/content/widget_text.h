// The text of a widget. It is set in WinAnsiEncoding, where any other character becomes "?"; what does not
// fit runs on and is clipped.
#pragma once

#include "pdf/content/widget.h"

namespace vexa::pdf {

// Of UTF-8 text, in ems.
double field_text_width(const PdfFont& font, std::string_view text);

// The value, mark, caption or visible options, inside the widget's border.
Status paint_field_text(PaintContext& context, const Widget& widget);

// The field's text as one line in the middle of `box`.
Status paint_caption(PaintContext& context, const Widget& widget, const Rect& box);

}  // namespace vexa::pdf
