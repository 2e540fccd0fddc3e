#include "ocr/searchable/leftovers.h"

#include <map>
#include <set>

namespace vexa::ocr {
namespace {

using pdf::Array;
using pdf::Dictionary;
using pdf::EditableDocument;
using pdf::ObjectId;
using pdf::PdfObject;

constexpr int max_field_depth = 64;

// The direct value under a key of an indirect dictionary; null when there is none.
const PdfObject& entry_of(const EditableDocument& document, ObjectId id, std::string_view key) {
  return document.resolve_or_null(document.resolve_or_null(id).get(key));
}

// The references among the elements of an array.
std::vector<ObjectId> listed_objects(const PdfObject& list) {
  std::vector<ObjectId> ids;
  if (list.as_array() == nullptr) return ids;
  for (const PdfObject& element : *list.as_array()) {
    if (const ObjectId* id = element.as_reference()) ids.push_back(*id);
  }
  return ids;
}

class FieldFilter {
 public:
  FieldFilter(EditableDocument& document, const StopTest& stop) : document_(document), pacer_(stop, 1024) {}

  Status note_annotations() {
    for (const ObjectId page : document_.pages) {
      for (const ObjectId annotation : listed_objects(entry_of(document_, page, "Annots"))) {
        TRY(pacer_.advance());
        is_kept_[annotation] = true;
      }
    }
    return {};
  }

  // The fields of a list that are kept. Their kids are filtered in place.
  Result<Array> filter(const PdfObject& fields, int depth = 0) {
    Array kept;
    for (const ObjectId field : listed_objects(document_.resolve_or_null(fields))) {
      if (TRY(keeps(field, depth))) kept.emplace_back(field);
    }
    return kept;
  }

 private:
  Result<bool> keeps(ObjectId field, int depth) {
    TRY(pacer_.advance());
    const auto [known, is_new] = is_kept_.try_emplace(field, false);
    if (!is_new || depth == max_field_depth) return known->second;
    Array kids = TRY(filter(entry_of(document_, field, "Kids"), depth + 1));
    if (kids.empty()) return false;
    dictionary_set(*TRY(document_.edit_dictionary(field)), "Kids", std::move(kids));
    known->second = true;
    return true;
  }

  EditableDocument& document_;
  StopPacer pacer_;
  std::map<ObjectId, bool> is_kept_;
};

std::optional<ObjectId> parent_of(const EditableDocument& document, ObjectId node) {
  const ObjectId* const parent = document.resolve_or_null(node).get("Parent").as_reference();
  return parent != nullptr ? std::optional(*parent) : std::nullopt;
}

}  // namespace

Status drop_fields_without_widgets(EditableDocument& document, const StopTest& stop) {
  const ObjectId catalog = TRY(document.catalog_id());
  PdfObject form = entry_of(document, catalog, "AcroForm");
  FieldFilter fields(document, stop);
  TRY(fields.note_annotations());
  Array kept = TRY(fields.filter(form.get("Fields")));
  if (kept.empty()) {
    dictionary_remove(*TRY(document.edit_dictionary(catalog)), "AcroForm");
    return {};
  }

  Dictionary& entries = *form.as_dictionary();
  dictionary_set(entries, "Fields", std::move(kept));
  if (form.find("CO") != nullptr) dictionary_set(entries, "CO", TRY(fields.filter(form.get("CO"))));
  dictionary_remove(entries, "XFA");  // It describes the form as it was.
  dictionary_set(*TRY(document.edit_dictionary(catalog)), "AcroForm", std::move(form));
  return {};
}

Status drop_uninherited_resources(EditableDocument& document, const StopTest& stop) {
  const auto has_resources = [&](ObjectId node) { return !entry_of(document, node, "Resources").is_null(); };
  std::set<ObjectId> ancestors;
  std::set<ObjectId> in_use;  // What some page looks at for its resources.
  for (const ObjectId page : document.pages) {
    TRY(stop());
    for (std::optional node = page; node && in_use.insert(*node).second && !has_resources(*node);)
      node = parent_of(document, *node);
    for (auto node = parent_of(document, page); node && ancestors.insert(*node).second;)
      node = parent_of(document, *node);
  }
  for (const ObjectId node : ancestors) {
    if (!in_use.contains(node) && has_resources(node))
      dictionary_remove(*TRY(document.edit_dictionary(node)), "Resources");
  }
  return {};
}

}  // namespace vexa::ocr
