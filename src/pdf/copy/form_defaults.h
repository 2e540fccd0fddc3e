#pragma once

#include "pdf/copy/object_copier.h"

namespace vexa::pdf {

// The entries /DR, /DA and /NeedAppearances of the copy's form, charged to the output. Default resources that
// share a name are given distinct ones, and the appearance strings of the form and of the copied fields
// follow. A copied top-level field without an appearance string is given the form's.
Result<Dictionary> merge_form_defaults(ObjectCopier& copier, const PdfObject& source_form,
                                       const Array& source_fields);

}  // namespace vexa::pdf
