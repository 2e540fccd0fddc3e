#pragma once

#include "base/arithmetic.h"
#include "base/stop_test.h"
#include "pdf/edit/editable_document.h"

namespace vexa::pdf {

// The document as a file with a classic cross-reference table. Objects keep their order but are numbered
// anew; stream data is copied as it is. Fails with `pdf_output_exceeded` rather than hold more than `limit`
// bytes.
Result<Bytes> write_document(const EditableDocument& document, std::uint64_t limit = unlimited,
                             const StopTest& stop = {});

// The same, for a document that is not needed afterwards: the data of each stream is let go of once it has
// been copied into the file, so that the data made anew for the file is never held twice.
Result<Bytes> write_document(EditableDocument&& document, std::uint64_t limit = unlimited,
                             const StopTest& stop = {});

}  // namespace vexa::pdf
