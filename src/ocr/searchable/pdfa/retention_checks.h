#pragma once

#include "ocr/searchable/pdfa/pdfa_part.h"
#include "pdf/edit/edit_limits.h"
#include "pdf/edit/editable_document.h"

namespace vexa::ocr {

// Refuses a pruned document that holds something which the part of PDF/A forbids, naming the option that
// avoids it. The checks are structural: they read dictionaries and content, but neither images nor font
// programs, and repair nothing. `limits` hold afresh for each page and each other content stream.
Status check_pdfa_retention(const pdf::EditableDocument& document, PdfaPart part,
                            const pdf::EditLimits& limits);

}  // namespace vexa::ocr
