// Cutting the references that would keep the old content of replaced pages alive.
#pragma once

#include <span>

#include "base/stop_test.h"
#include "pdf/edit/editable_document.h"

namespace vexa::ocr {

// Removes from the interactive form the fields that have no widget on any page, and the whole form when that
// leaves none.
Status drop_fields_without_widgets(pdf::EditableDocument& document, const StopTest& stop);

// Removes from the logical structure what it says of the content of `pages`, which is no longer there, and
// the pages' keys into it. The structure goes, and with it the claim that the document is tagged, where
// nothing would be left of it.
Status drop_structure_of_pages(pdf::EditableDocument& document, std::span<const pdf::ObjectId> pages,
                               const StopTest& stop);

// Removes /Resources from the nodes of the page tree whose pages all have nearer ones.
Status drop_uninherited_resources(pdf::EditableDocument& document, const StopTest& stop);

}  // namespace vexa::ocr
