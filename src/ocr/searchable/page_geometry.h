// A page's size, and the resolution at which it is rendered.
#pragma once

#include "pdf/edit/edit_limits.h"
#include "pdf/edit/editable_document.h"

namespace vexa::ocr {

// In points, read at single precision. It is finite and has a positive width and height.
Result<Rect> page_media_box(const pdf::EditableDocument& document, pdf::ObjectId page);

// The sides of a page's picture in pixels, as the render command's scale-to options take them: a side that is
// 0 follows the resolution asked for, and one that is negative follows that of the other side, so that the
// pixels stay square.
struct PixelFit {
  std::int64_t width = 0;
  std::int64_t height = 0;

  bool fits_any() const { return width != 0 || height != 0; }
};

// How large a page is drawn. The engine is told `dpi` even when a side is fitted.
struct RasterScale {
  std::uint32_t dpi = 1;
  PixelFit fit;
};

// A page's picture as the renderer lays it out, from its MediaBox read at double precision, which a box far
// from the origin needs. A side that is not fitted is rounded up but for a rounding error.
struct RasterSize {
  double pixels = 0;
  double dpi = 0;  // Of the picture along its width, which need not be whole when it is fitted.
};

Result<RasterSize> page_raster_size(const pdf::EditableDocument& document, pdf::ObjectId page,
                                    const RasterScale& scale);

// The dots per inch, at least 1, at which no image that the page paints loses pixels. Visible text and paths
// count as 400, and so does a page that paints nothing.
Result<std::uint32_t> estimate_page_dpi(const pdf::EditableDocument& document, pdf::ObjectId page,
                                        const pdf::EditLimits& limits);

}  // namespace vexa::ocr
