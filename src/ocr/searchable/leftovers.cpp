#include "ocr/searchable/leftovers.h"

#include <map>
#include <set>

#include "base/text.h"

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

// The value that lookup gives, to be changed in place; null when there is none.
PdfObject* find_entry(Dictionary& dictionary, std::string_view key) {
  return const_cast<PdfObject*>(pdf::dictionary_get(dictionary, key));
}

// Takes out of the logical structure (ISO 32000-1, 14.7) the items of content that lie on some pages: marked
// content, and annotations and other objects (14.7.4.3). An item lies on its own /Pg, or on that of the
// nearest element above it that has one.
class StructurePruner {
 public:
  StructurePruner(EditableDocument& document, const std::set<ObjectId>& pages, const StopTest& stop)
      : document_(document), pages_(pages), pacer_(stop, 1024) {}

  // `holder` is the dictionary that holds the root directly, if one does.
  Status prune_tree(Dictionary& root, const Dictionary* holder) {
    visited_.insert(&root);
    if (holder != nullptr) visited_.insert(holder);
    return prune(root, std::nullopt, 0);
  }

  // Whether no item of content is left, or the tree was too deep to follow to its ends.
  bool describes_nothing() const { return too_deep_ || kept_items_ == 0; }

 private:
  Status prune(Dictionary& element, std::optional<ObjectId> page, int depth) {
    if (depth == max_structure_depth) {
      too_deep_ = true;
      return {};
    }
    if (const PdfObject* own = dictionary_get(element, "Pg");
        own != nullptr && own->as_reference() != nullptr)
      page = *own->as_reference();
    PdfObject* const kids = find_entry(element, "K");
    if (kids == nullptr) return {};
    if (Array* const list = kids->as_array()) {
      Array kept;
      for (PdfObject& kid : *list) {
        if (TRY(keeps(kid, page, depth))) kept.push_back(std::move(kid));
      }
      *kids = std::move(kept);
    } else if (!TRY(keeps(*kids, page, depth))) {
      dictionary_remove(element, "K");
    }
    return {};
  }

  bool keeps_item(std::optional<ObjectId> page) {
    if (page && pages_.contains(*page)) return false;
    ++kept_items_;
    return true;
  }

  // A structure element among the kids is pruned in turn.
  Result<bool> keeps(PdfObject& kid, std::optional<ObjectId> page, int depth) {
    TRY(pacer_.advance());
    if (kid.as_unsigned()) return keeps_item(page);  // A marked-content identifier.
    const PdfObject& value = document_.resolve_or_null(kid);
    if (is_one_of(document_.resolve_or_null(value.get("Type")).as_name().value_or(""), {"MCR", "OBJR"})) {
      const ObjectId* const own = value.get("Pg").as_reference();
      return keeps_item(own != nullptr ? std::optional(*own) : page);
    }
    Dictionary* element = kid.as_dictionary();
    if (kid.as_reference() != nullptr) {
      element = document_.edit_dictionary(*kid.as_reference()).value_or(nullptr);
      if (element != nullptr && !visited_.insert(element).second) return true;
    }
    if (element != nullptr) TRY(prune(*element, page, depth + 1));
    return true;
  }

  static constexpr int max_structure_depth = 64;

  EditableDocument& document_;
  const std::set<ObjectId>& pages_;
  StopPacer pacer_;
  std::set<const Dictionary*> visited_;  // Elements are edited where they are, and only once.
  std::uint64_t kept_items_ = 0;
  bool too_deep_ = false;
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

Status drop_structure_of_pages(EditableDocument& document, std::span<const ObjectId> pages,
                               const StopTest& stop) {
  if (pages.empty()) return {};
  const std::set<ObjectId> replaced(pages.begin(), pages.end());
  for (const ObjectId page : replaced)
    dictionary_remove(*TRY(document.edit_dictionary(page)), "StructParents");

  const Result<ObjectId> catalog_id = document.catalog_id();
  Dictionary* const catalog = catalog_id ? document.edit_dictionary(*catalog_id).value_or(nullptr) : nullptr;
  PdfObject* const held = catalog != nullptr ? find_entry(*catalog, "StructTreeRoot") : nullptr;
  if (held == nullptr) return {};
  bool describes_nothing =
      std::ranges::all_of(document.pages, [&](ObjectId page) { return replaced.contains(page); });
  if (!describes_nothing) {
    Dictionary* root = held->as_dictionary();
    if (const ObjectId* const id = held->as_reference())
      root = document.edit_dictionary(*id).value_or(nullptr);
    StructurePruner pruner(document, replaced, stop);
    if (root != nullptr) TRY(pruner.prune_tree(*root, catalog));
    describes_nothing = root == nullptr || pruner.describes_nothing();
  }
  if (describes_nothing) {
    dictionary_remove(*catalog, "StructTreeRoot");
    dictionary_remove(*catalog, "MarkInfo");
  }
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
