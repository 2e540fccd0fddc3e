// A page's size, and the resolution at which it is rendered.
#pragma once

#include "pdf/edit/edit_limits.h"
#include "pdf/edit/editable_document.h"

namespace vexa::ocr {

// In points, read at single precision. It is finite and has a positive width and height.
Result<Rect> page_media_box(const pdf::EditableDocument& document, pdf::ObjectId page);

// The pixels of the page at `dpi`, counted as the renderer lays it out: from its MediaBox read at double
// precision, which a box far from the origin needs, each side rounded up but for a rounding error.
Result<double> page_pixel_count(const pdf::EditableDocument& document, pdf::ObjectId page, std::uint32_t dpi);

// The dots per inch, at least 1, at which no image that the page paints loses pixels. Visible text and paths
// count as 400, and so does a page that paints nothing.
Result<std::uint32_t> estimate_page_dpi(const pdf::EditableDocument& document, pdf::ObjectId page,
                                        const pdf::EditLimits& limits);

}  // namespace vexa::ocr
