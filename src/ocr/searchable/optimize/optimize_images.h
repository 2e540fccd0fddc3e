#pragma once

#include "base/stop_test.h"
#include "ocr/request/pdf_options.h"
#include "pdf/edit/editable_document.h"

namespace vexa::ocr {

// Replaces each image that can be made smaller, then prunes the document and compresses its unfiltered
// streams. Level 1 of `options.optimize` keeps every sample; levels 2 and 3 also re-encode JPEG data and try
// palettes, but not on masks. An image that is not understood, or has more than `max_pixels`, is left as it
// is.
Status optimize_images(pdf::EditableDocument& document, const PdfOptions& options, std::uint64_t max_pixels,
                       const StopTest& stop);

}  // namespace vexa::ocr
