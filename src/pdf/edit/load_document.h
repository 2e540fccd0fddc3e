#pragma once

#include "pdf/edit/edit_limits.h"
#include "pdf/edit/editable_document.h"

namespace vexa::pdf {

// Reads every object that can be reached from the trailer; one that cannot be read fails the load. The
// streams are not decoded, and borrow from `source`. An encrypted file fails with `encrypted_pdf_refused`.
Result<EditableDocument> load_editable_document(ByteView source, const EditLimits& limits = {});

}  // namespace vexa::pdf
