#pragma once

#include "pdf/edit/edit_limits.h"
#include "pdf/edit/editable_document.h"

namespace vexa::pdf {

// Whether a page, or a form that it paints, shows any text but white space, visibly or not.
Result<bool> page_has_text(const EditableDocument& document, ObjectId page, const EditLimits& limits);

}  // namespace vexa::pdf
