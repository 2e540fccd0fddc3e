/*
 * Carries a source document's form over into a copy. merge_acroform() keeps the top-level fields
 * from which a chain of /Kids leads to an object that already has an output number, so the pages
 * have to be copied first; before that nothing would be found. The kept fields are copied with all
 * that they refer to, then get distinct names, and last the defaults of the form are merged. The
 * copier's table of numbers links these steps, and FieldNames stays in the resulting form so that
 * later page copies can go on drawing names from it.
 */
#include "pdf/copy/acroform.h"

#include <set>

#include "pdf/copy/form_defaults.h"
#include "pdf/reader/text_string.h"

namespace vexa::pdf {
namespace {

struct KeptField {
  std::uint64_t number;
  std::optional<std::string> name;
};

Result<bool> field_reaches_copied_object(const ObjectCopier& copier, const PdfObject& field,
                                         std::set<ObjectId>& visited, int depth) {
  if (depth > max_copy_depth) return fail("form fields nested too deeply");
  PdfDocument& document = copier.document();
  TRY(document.budget().poll());
  if (const ObjectId* id = field.as_reference()) {
    // An output number is the proof that something was copied, so the search ends here without
    // looking at the kids.
    if (copier.number_of(*id)) return true;
    // A hit ends the whole search at once, so an object met before has either led nowhere or is
    // still being searched. This also ends loops among the kids.
    if (!visited.insert(*id).second) return false;
  }
  const PdfObject kids = document.entry_or_null(document.resolve_or_null(field), "Kids");
  if (kids.as_array() == nullptr) return false;
  for (const PdfObject& kid : *kids.as_array()) {
    if (TRY(field_reaches_copied_object(copier, kid, visited, depth + 1))) return true;
  }
  return false;
}

Result<bool> field_reaches_copied_object(const ObjectCopier& copier, const PdfObject& field) {
  std::set<ObjectId> visited;
  return field_reaches_copied_object(copier, field, visited, 0);
}

// Drops the kids that lead to nothing in the copy, unless that would leave none.
Status filter_kids(ObjectCopier& copier, const PdfObject& field, std::uint64_t number) {
  PdfObject kids = copier.document().entry_or_null(field, "Kids");
  if (kids.as_array() == nullptr) return {};
  Array kept;
  for (PdfObject& kid : *kids.as_array()) {
    if (TRY(field_reaches_copied_object(copier, kid))) kept.push_back(std::move(kid));
  }
  if (kept.empty()) return {};
  return copier.output().set_entry(number, "Kids", TRY(copier.copy_object_graph(std::move(kept))));
}

// Each result pairs the output number of a field with the name that it has in the source. The
// order of `fields` is kept, which decides later who keeps a contested name.
Result<std::vector<KeptField>> copy_reached_fields(ObjectCopier& copier, const Array& fields) {
  std::vector<KeptField> kept;
  std::set<std::uint64_t> numbers;
  for (const PdfObject& element : fields) {
    if (!TRY(field_reaches_copied_object(copier, element))) continue;
    const PdfObject copy = TRY(copier.copy_object_graph(element));
    // A field written directly into the array has no object number by which the new form could
    // list it, so it is left out.
    if (copy.as_reference() == nullptr) continue;
    const std::uint64_t number = copy.as_reference()->number;
    // A field that is listed twice yields the same output number both times and is kept once.
    if (!numbers.insert(number).second) continue;
    const PdfObject field = TRY(copier.document().resolve_reference(element));
    kept.push_back({number, partial_field_name(copier.document(), field)});
    TRY(filter_kids(copier, field, number));
  }
  return kept;
}

// Covers the fields that are not kept as well. Knowing the names beforehand keeps a made-up name
// from taking that of a later field: for "a", "a", "a+1" the second field becomes "a+2", and the
// third keeps "a+1".
FieldNames source_field_names(PdfDocument& document, const Array& fields) {
  FieldNames names;
  for (const PdfObject& field : fields) {
    if (const auto name = partial_field_name(document, document.resolve_or_null(field)))
      names.set_aside(*name);
  }
  return names;
}

}  // namespace

std::string FieldNames::make_unique_name(const std::string& name) {
  // An unknown name is entered with 0 here, so it counts as unused just like one that was set
  // aside. The reference stays valid during the insertions below, because a std::map does not move
  // its elements.
  std::uint64_t& counter = counters_[name];
  if (counter == 0) {
    counter = 1;
    return name;
  }
  while (true) {
    std::string candidate = fmt::format("{}+{}", name, counter++);
    // The candidate is entered as used. If a field called "a+2" turns up after that name was made
    // up, it becomes "a+2+1".
    if (counters_.try_emplace(candidate, 1).second) return candidate;
  }
}

PdfObject OutputAcroForm::dictionary() const {
  Dictionary entries{{"Fields", references_to(field_numbers)}};
  entries.insert(entries.end(), defaults.begin(), defaults.end());
  return entries;
}

std::optional<std::string> partial_field_name(PdfDocument& document, const PdfObject& field) {
  const PdfObject name = document.entry_or_null(field, "T");
  if (name.as_string() == nullptr) return std::nullopt;
  // Names are compared decoded, so two encodings of the same text count as one name.
  return decode_text_string(name.as_string()->bytes);
}

Result<std::optional<OutputAcroForm>> merge_acroform(ObjectCopier& copier, const PdfObject& source_form) {
  const PdfObject field_list = copier.document().entry_or_null(source_form, "Fields");
  if (field_list.as_array() == nullptr) return std::nullopt;
  const Array& fields = *field_list.as_array();
  const std::vector<KeptField> kept = TRY(copy_reached_fields(copier, fields));
  if (kept.empty()) return std::nullopt;

  // Nothing is reserved until a field has been kept, so a source without any leaves no unused
  // number behind.
  OutputAcroForm form{.number = copier.output().reserve(),
                      .names = source_field_names(copier.document(), fields)};
  for (const auto& [number, name] : kept) {
    form.field_numbers.push_back(number);
    if (!name) continue;
    const std::string unique = form.names.make_unique_name(*name);
    // /T is rewritten just for a changed name; otherwise the copied string stays as it is.
    if (unique != *name) TRY(copier.output().set_entry(number, "T", encode_text_string(unique)));
  }
  // This has to follow the copying of the fields, because it skips those without an output number
  // and sets entries in the copied ones.
  form.defaults = TRY(merge_form_defaults(copier, source_form, fields));
  return form;
}

}  // namespace vexa::pdf
