/*
 * Holds the indirect objects of a document in a map by ID and gives checked access to them. Most
 * lookups go through last_reference(), because an object may itself be just a reference to
 * another. It yields the ID where the chain ends, from which the callers take the value or the
 * stream. Failures are returned as results, except in resolve_or_null() and find_stream(), which
 * turn them into null.
 */
#include "pdf/edit/editable_document.h"

#include <set>

#include "pdf/edit/object_type.h"

namespace vexa::pdf {
namespace {

constexpr int max_reference_hops = 100;
// Also ends a /Parent chain that loops.
constexpr int max_page_tree_levels = 128;

// Numbering does not continue after an absurd object number, lest it overflow.
constexpr std::uint64_t max_ordinary_number = 0xFFFF'FFFF;

}  // namespace

// Numbers in use are skipped, among them those that set_object() left out of the count for being
// too high. An object added as null takes its number too.
ObjectId EditableDocument::add_object(PdfObject value) {
  while (objects_.contains({next_number_})) ++next_number_;
  const ObjectId id{next_number_++};
  objects_[id].value = std::move(value);
  return id;
}

ObjectId EditableDocument::add_stream(Dictionary dictionary, Bytes data) {
  dictionary_set_length(dictionary, data.size());
  const ObjectId id = add_object(std::move(dictionary));
  objects_[id].stream = RawStream(std::move(data));
  return id;
}

void EditableDocument::set_object(ObjectId id, EditableObject object) {
  // Setting object 7 makes 8 the next number, unless the count is already further on.
  if (id.number <= max_ordinary_number) next_number_ = std::max(next_number_, id.number + 1);
  objects_.insert_or_assign(id, std::move(object));
}

Result<const EditableObject*> EditableDocument::object(ObjectId id) const {
  const auto entry = objects_.find(id);
  if (entry == objects_.end()) return fail("object ID {} {} not found", id.number, id.generation);
  return &entry->second;
}

Result<ObjectId> EditableDocument::last_reference(ObjectId id) const {
  // Looks at up to 100 objects, so 99 references in a row before a direct value still resolve.
  for (int hop = 0; hop < max_reference_hops; ++hop) {
    const ObjectId* const next = TRY(object(id))->value.as_reference();
    if (next == nullptr) return id;
    id = *next;
  }
  return fail("references form a loop");
}

Result<const Dictionary*> EditableDocument::dictionary(ObjectId id) const {
  const EditableObject& found = *TRY(object(TRY(last_reference(id))));
  // Checked apart, because a stream's value is a dictionary and would pass the test below.
  if (found.stream) return wrong_type("Dictionary", "Stream");
  return require_dictionary(found.value);
}

// The cast is allowed because this method is not const, so neither is the document. The edit lands
// in the object at the end of the chain and shows through every reference to it.
Result<Dictionary*> EditableDocument::edit_dictionary(ObjectId id) {
  return const_cast<Dictionary*>(TRY(dictionary(id)));
}

Result<const PdfObject*> EditableDocument::dereference(const PdfObject& value) const {
  if (value.as_reference() == nullptr) return &value;
  return &TRY(object(TRY(last_reference(*value.as_reference()))))->value;
}

const PdfObject& EditableDocument::resolve_or_null(const PdfObject& value) const {
  return *dereference(value).value_or(&null_object());
}

const EditableObject* EditableDocument::find_stream(const PdfObject& value) const {
  // A stream is always an indirect object, so a direct value can't be one.
  if (value.as_reference() == nullptr) return nullptr;
  const Result<ObjectId> id = last_reference(*value.as_reference());
  // at() finds the entry, since last_reference() has just looked it up.
  return id && objects_.at(*id).stream ? &objects_.at(*id) : nullptr;
}

Result<Dictionary> EditableDocument::resolve_dictionary(const PdfObject& value) const {
  // Has to come before dereference(), which would give a stream's dictionary and hide that it is a
  // stream.
  if (find_stream(value) != nullptr) return wrong_type("Dictionary", "Stream");
  const PdfObject& direct = *TRY(dereference(value));
  return direct.is_null() ? Dictionary() : *TRY(require_dictionary(direct));
}

Result<ObjectId> EditableDocument::catalog_id() const {
  const PdfObject& root =
      *TRY(required(dictionary_get(trailer, "Root"), "missing required dictionary key \"Root\""));
  if (root.as_reference() == nullptr) return wrong_type("Reference", root);
  return *root.as_reference();
}

Result<const PdfObject*> EditableDocument::inherited_page_attribute(ObjectId page,
                                                                    std::string_view key) const {
  return inherited_page_attribute(page, key, [](const PdfObject&) { return true; });
}

Result<const PdfObject*> EditableDocument::inherited_page_attribute(ObjectId page, std::string_view key,
                                                                    bool (*usable)(const PdfObject&)) const {
  ObjectId node = page;
  for (int level = 0; level < max_page_tree_levels; ++level) {
    const Dictionary& entries = *TRY(dictionary(node));
    if (const PdfObject* value = dictionary_get(entries, key)) {
      const PdfObject* const direct = TRY(dereference(*value));
      // A null or refused value doesn't end the search: /Rotate null on the page and 90 on its
      // parent give 90.
      if (!direct->is_null() && usable(*direct)) return direct;
    }
    const PdfObject* const parent = dictionary_get(entries, "Parent");
    // A node without a parent is the root, so the attribute is absent, which is no failure.
    if (parent == nullptr || TRY(dereference(*parent))->is_null()) return &null_object();
    if (parent->as_reference() == nullptr) return wrong_type("Reference", *parent);
    node = *parent->as_reference();
  }
  return fail("PDF page tree exceeds depth limit");
}

Result<std::vector<ObjectId>> EditableDocument::page_content_ids(ObjectId page) const {
  std::vector<ObjectId> ids;
  const PdfObject* const contents = dictionary_get(*TRY(dictionary(page)), "Contents");
  if (contents == nullptr) return ids;
  const Array* const list = TRY(dereference(*contents))->as_array();
  // /Contents may be one stream or an array of them. A single one is taken as a span over the
  // entry itself, not over its dereferenced value, because find_stream() needs the reference.
  for (const PdfObject& element : list != nullptr ? std::span(*list) : std::span(contents, 1)) {
    const PdfObject& direct = *TRY(dereference(element));
    // Null entries are skipped, but a reference to an object that doesn't exist has already failed
    // above.
    if (direct.is_null()) continue;
    if (find_stream(element) == nullptr) return wrong_type("Stream", direct);
    // The ID is the one written in /Contents, which may lead to the stream through further
    // references.
    ids.push_back(*element.as_reference());
  }
  return ids;
}

// Marks what the trailer leads to, then erases the rest. An object's references are collected only
// when it is first marked, so loops between objects, such as /Parent and /Kids, come to an end.
// IDs without an object are passed over.
void EditableDocument::prune() {
  std::vector<ObjectId> pending;
  collect_references(trailer, pending);
  std::set<ObjectId> reachable;
  while (!pending.empty()) {
    const auto entry = objects_.find(pending.back());
    pending.pop_back();
    if (entry != objects_.end() && reachable.insert(entry->first).second) {
      collect_references(entry->second.value, pending);
    }
  }
  std::erase_if(objects_, [&](const auto& entry) { return !reachable.contains(entry.first); });
}

// Doesn't follow the references it finds, so the recursion goes only as deep as the value itself
// is nested. Duplicates are kept.
void collect_references(const PdfObject& value, std::vector<ObjectId>& references) {
  if (const ObjectId* id = value.as_reference()) {
    references.push_back(*id);
  } else if (const Array* array = value.as_array()) {
    for (const PdfObject& element : *array) collect_references(element, references);
  } else if (const Dictionary* dictionary = value.as_dictionary()) {
    for (const DictEntry& entry : *dictionary) collect_references(entry.value, references);
  }
}

}  // namespace vexa::pdf
