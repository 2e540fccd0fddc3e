// Reset-form actions (ISO 32000-1, 12.7.5.3) on a page whose fields have been copied a second time.
#pragma once

#include <map>
#include <vector>

#include "pdf/copy/object_copier.h"

namespace vexa::pdf {

// A field or widget of the source, and its output numbers.
struct RepeatedField {
  ObjectId id;
  std::optional<std::uint64_t> first_copy;
  std::uint64_t new_copy;
};

// Makes the actions of a finished page, of its annotations and of the new copies reset those copies, where
// they list a field by reference or by name. A changed action becomes a direct one, because the first copy of
// the page may share it.
Status remap_reset_form_fields(const ObjectCopier& copier, std::uint64_t page_number,
                               const std::vector<RepeatedField>& fields);

}  // namespace vexa::pdf
