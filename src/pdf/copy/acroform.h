// The interactive form (ISO 32000-1, 12.7) of a copy.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pdf/copy/object_copier.h"

namespace vexa::pdf {

// Keeps the names of top-level fields distinct, because fields of one name share their value.
class FieldNames {
 public:
  // The name is never given to a field that has another.
  void set_aside(const std::string& name) { counters_.try_emplace(name, 0); }

  // The name itself the first time, and then "name+1", "name+2" and so on, passing over those that are known.
  std::string make_unique_name(const std::string& name);

 private:
  std::map<std::string, std::uint64_t> counters_;  // The next suffix to try; 0 while a name is unused.
};

struct OutputAcroForm {
  std::uint64_t number = 0;  // Reserved for dictionary().
  std::vector<std::uint64_t> field_numbers;
  Dictionary defaults;
  FieldNames names;

  PdfObject dictionary() const;
};

// The field's own part of its name.
std::optional<std::string> partial_field_name(PdfDocument& document, const PdfObject& field);

// Copies those top-level fields of `source_form` that lead to an object which has been copied, as the widgets
// of the copied pages have. Nothing when there are none.
Result<std::optional<OutputAcroForm>> merge_acroform(ObjectCopier& copier, const PdfObject& source_form);

}  // namespace vexa::pdf
