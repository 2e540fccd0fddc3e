// A PDF file: loading with repair and decryption, the whole model, and every stream.

#include "harness.h"
#include "pdf/reader/destinations.h"
#include "pdf/reader/document_model.h"

namespace vexa::fuzz {

void fuzz_one(ByteView input, const StopTest& stop) {
  auto document =
      pdf::parse_document(input, reader_context(stop), {.password = input.size() % 4 == 0 ? "pässword" : ""});
  if (!document) return;
  if (const auto pages = pdf::collect_pages(*document)) {
    ignore(pdf::read_document_model(*document, *pages, pdf::ModelScope::everything));
  }
  // A fetch may rebuild the map.
  for (const auto& entry : pdf::XrefMap(document->xref())) {
    if (!document->check_limits()) break;
    ignore(document->load_stream_data(entry.first));
  }
}

}  // namespace vexa::fuzz
