#pragma once

#include <span>

#include "ocr/searchable/pdf_job.h"
#include "pdf/edit/editable_document.h"

namespace vexa::ocr {

// Cuts what kept the old content of `replaced_pages` alive, optimises the document, sets its information,
// makes it PDF/A, each as far as the job asks, and writes it in at most `max_bytes`. A job that wants no PDF
// gets no bytes. The document is used up.
Result<Bytes> finish_output_document(pdf::EditableDocument document, const PdfJob& job,
                                     std::span<const pdf::ObjectId> replaced_pages, std::uint64_t max_bytes);

}  // namespace vexa::ocr
