#pragma once

#include "pdf/content/widget.h"

namespace vexa::pdf {

// Paints a push button's icon and caption as its appearance characteristics arrange them (ISO 32000-1, tables
// 189 and 247).
Status paint_push_button(PaintContext& context, const Widget& widget, const PdfObject& characteristics);

}  // namespace vexa::pdf
