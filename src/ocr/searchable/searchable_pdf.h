#pragma once

#include <memory>

#include "ocr/request/engine_request.h"
#include "ocr/request/pdf_options.h"

namespace vexa::ocr {

// Recognises the selected pages of a PDF, or one PNG or JPEG image, and returns the document with an
// invisible text layer on them, together with its text. A failure leaves no partial result. It runs on the
// calling thread, and holds the pixels of one page at a time. The input is shared, never copied.
Result<RecognizePdfResult> make_searchable_pdf(const std::shared_ptr<const Bytes>& input,
                                               const EngineRequest& request, const PdfOptions& options);

}  // namespace vexa::ocr
