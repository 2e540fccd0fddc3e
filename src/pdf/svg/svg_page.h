#pragma once

#include "pdf/fonts/font_cache.h"
#include "pdf/paint/page_output_options.h"
#include "pdf/reader/page_tree.h"

namespace vexa::pdf {

// The page at an index, counted from 0, as an SVG document. One whose transparency SVG cannot express, or
// whose elements would nest too deeply to be read, comes out as a single embedded picture.
Result<Bytes> render_page_svg(PdfDocument& document, FontCache& fonts, const PageCollection& pages,
                              std::size_t index, const PageOutputOptions& options);

}  // namespace vexa::pdf
