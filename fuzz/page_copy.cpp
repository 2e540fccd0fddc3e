// A PDF file, whose pages are copied.

#include "harness.h"
#include "pdf/copy/page_copier.h"

namespace vexa::fuzz {

// Copies the pages of a parsed PDF into a new one, with the input's length choosing the options:
// even lengths crop, multiples of three take odd pages, so a length of 6 does both.
void fuzz_one(ByteView input, const StopTest& stop) {
  auto document = pdf::parse_document(input, reader_context(stop));
  if (!document) return;
  const auto pages = pdf::collect_pages(*document);
  const auto catalog = document->fetch_catalog();
  if (!pages || !catalog) return;
  pdf::CopyOptions options{.output_byte_limit = byte_limit};
  if (input.size() % 2 == 0) options.crop = pdf::CropArea{5, 5, 50, 50};
  ignore(pdf::copy_pages_to_pdf({*document, *pages, *catalog, {}},
                                {.end = pages->page_ids.size(), .odd_only = input.size() % 3 == 0}, options));
}

}  // namespace vexa::fuzz
