#pragma once

#include "ocr/searchable/pdfa/pdfa_part.h"
#include "ocr/searchable/pdfa/retention_checks.h"
#include "pdf/edit/edit_limits.h"
#include "pdf/edit/editable_document.h"

namespace vexa::ocr {

// Makes the document claim level B of a part of PDF/A, or fails because of something that it retains, with
// `advice`. The information dictionary becomes an XMP packet, and the document gets an sRGB output intent,
// the part's version and a new identifier. It is pruned before and after, and must not be changed again;
// after a refusal, it is as pruned.
Status write_pdfa_metadata(pdf::EditableDocument& document, PdfaPart part, const pdf::EditLimits& limits,
                           PdfaAdvice advice = PdfaAdvice::ordinary_pdf_or_force_ocr);

}  // namespace vexa::ocr
