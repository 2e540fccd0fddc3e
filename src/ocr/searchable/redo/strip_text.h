// Removing text from pages that are to be recognised again.
#pragma once

#include <span>

#include "pdf/edit/edit_limits.h"
#include "pdf/edit/editable_document.h"

namespace vexa::ocr {

enum class StrippedText { invisible, all };

// Gives each page new content and its own resources. A form that a page paints is rewritten as a copy, since
// what is not stripped may paint it too; what paints a form in the same state shares one copy of it. `limits`
// hold for each page afresh, together with the forms that it copies; all that is added to the document may
// take twice their working bytes.
Status strip_text(pdf::EditableDocument& document, std::span<const pdf::ObjectId> pages, StrippedText which,
                  const pdf::EditLimits& limits);

// The document as a file in which `pages` show no text, so that the engine does not read real text again.
Result<Bytes> make_text_free_render_copy(pdf::EditableDocument document, std::span<const pdf::ObjectId> pages,
                                         const pdf::EditLimits& limits);

}  // namespace vexa::ocr
