#pragma once

#include "pdf/edit/edit_limits.h"
#include "pdf/edit/editable_document.h"

namespace vexa::ocr {

// Whether a page, or a form that it paints, shows any text but white space, visibly or not. A code means what
// its font's ToUnicode CMap says; without one, any code but those of ASCII's white space is a character.
Result<bool> page_has_text(const pdf::EditableDocument& document, pdf::ObjectId page,
                           const pdf::EditLimits& limits);

}  // namespace vexa::ocr
