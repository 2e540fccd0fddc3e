#pragma once

#include "base/result.h"
#include "pdf/fonts/font_cache.h"
#include "pdf/paint/page_output_options.h"
#include "pdf/reader/page_tree.h"

namespace vexa::pdf {

// Paints the page at an index, counted from 0, and returns its image file or, for `ps` and `eps`, its part of
// a PostScript file. A page with anything on it that cannot be drawn fails. The document's stop test is
// polled throughout.
Result<Bytes> render_page_raster(PdfDocument& document, FontCache& fonts, const PageCollection& pages,
                                 std::size_t index, const PageOutputOptions& options);

}  // namespace vexa::pdf
