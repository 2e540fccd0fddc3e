#pragma once

#include "pdf/content/paint_context.h"

namespace vexa::pdf {

// Paints the visible annotations of a page (ISO 32000-1, 12.5), each by its own appearance stream or, for
// form fields, free text and the common kinds of markup, by one that is made up. Others are passed over.
Status paint_annotations(PaintContext& context, const PdfObject& page);

}  // namespace vexa::pdf
