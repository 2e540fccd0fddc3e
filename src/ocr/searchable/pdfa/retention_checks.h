#pragma once

#include "ocr/searchable/pdfa/pdfa_part.h"
#include "pdf/edit/edit_limits.h"
#include "pdf/edit/editable_document.h"

namespace vexa::ocr {

// The options that a refusal names. Ordinary PDF avoids every one; forceOcr only those that its replaced
// pages take away.
enum class PdfaAdvice : std::uint8_t { ordinary_pdf, ordinary_pdf_or_force_ocr };

// Refuses a pruned document that holds something which the part of PDF/A forbids, naming the options of
// `advice` that avoid it. The checks are structural: they read dictionaries and content, but neither images
// nor font programs, and repair nothing. `limits` hold afresh for each page and each other content stream.
Status check_pdfa_retention(const pdf::EditableDocument& document, PdfaPart part,
                            const pdf::EditLimits& limits,
                            PdfaAdvice advice = PdfaAdvice::ordinary_pdf_or_force_ocr);

}  // namespace vexa::ocr
