#pragma once

#include "pdf/copy/acroform.h"

namespace vexa::pdf {

// Writes a further copy of a page that has been copied already; `page` holds its flattened entries. The copy
// gets annotations of its own. With a form it also gets its own widgets and fields, which join the form under
// unique names; without one (`form` is null) it shares the widgets of the first copy.
Status copy_duplicate_page(ObjectCopier& copier, ObjectId page_id, Dictionary page,
                           std::uint64_t output_number, OutputAcroForm* form);

}  // namespace vexa::pdf
