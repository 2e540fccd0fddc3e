// Cutting the references that would keep the old content of replaced pages alive.
#pragma once

#include "base/stop_test.h"
#include "pdf/edit/editable_document.h"

namespace vexa::ocr {

// Removes from the interactive form the fields that have no widget on any page, and the whole form when that
// leaves none.
Status drop_fields_without_widgets(pdf::EditableDocument& document, const StopTest& stop);

// Removes /Resources from the nodes of the page tree whose pages all have nearer ones.
Status drop_uninherited_resources(pdf::EditableDocument& document, const StopTest& stop);

}  // namespace vexa::ocr
