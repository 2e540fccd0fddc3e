#pragma once

#include "harness.h"
#include "pdf/fonts/font_cache.h"
#include "pdf/paint/page_output_options.h"
#include "pdf/reader/file_header.h"
#include "pdf/reader/page_tree.h"
#include "support/varied_page.h"

namespace vexa::fuzz {

// A PDF file as it is; anything else becomes the content of a page with every kind of resource.
inline Bytes as_pdf_file(ByteView input) {
  return pdf::find_header(input) ? to_bytes(input) : test::varied_page(as_text(input)).bytes();
}

// Draws the first page, small.
template <typename Render>
void render_first_page(ByteView input, const StopTest& stop, pdf::PageFormat format, Render render) {
  const Bytes file = as_pdf_file(input);
  auto document = pdf::parse_document(file, reader_context(stop));
  if (!document) return;
  const auto pages = pdf::collect_pages(*document);
  if (!pages) return;
  pdf::FontCache fonts;
  const std::size_t choice = input.size();
  ignore(render(*document, fonts, *pages, 0,
                {.crop_x = choice % 7 == 0 ? -3.0 : 0.0,
                 .format = format,
                 .scale_to = 48,
                 .output_byte_limit = byte_limit,
                 .transparent = choice % 3 == 0,
                 .vector_antialias = choice % 5 != 0,
                 .use_cropbox = choice % 2 == 0}));
}

}  // namespace vexa::fuzz
