// A whole PDF document in memory, to be changed and written out again.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"
#include "pdf/reader/object.h"

namespace vexa::pdf {

// The data of a stream, still encoded. Copies share it.
class RawStream {
 public:
  explicit RawStream(Bytes bytes) : owner_(std::make_shared<const Bytes>(std::move(bytes))), view_(*owner_) {}

  // The bytes must outlive every copy.
  static RawStream borrow(ByteView bytes) { return RawStream(nullptr, bytes); }

  ByteView view() const { return view_; }
  std::size_t size() const { return view_.size(); }

 private:
  RawStream(std::nullptr_t, ByteView view) : view_(view) {}

  std::shared_ptr<const Bytes> owner_;
  ByteView view_;
};

// An indirect object. A stream's value is its dictionary, whose /Length the writer sets.
struct EditableObject {
  PdfObject value;
  std::optional<RawStream> stream;

  // Set by compress_stream(): the data is deflated as well as we can, and was this long before.
  std::optional<std::uint64_t> unfiltered_length;
};

// Dictionaries keep their order, and numbers their text. Pointers into the document stay valid until the
// object that they point into is changed or pruned. Copying it copies no stream data.
class EditableDocument {
 public:
  std::string version = "1.7";
  Dictionary trailer;           // Without the entries that describe a cross-reference table.
  std::vector<ObjectId> pages;  // In the renderer's order. Whoever changes the page tree keeps this in step.

  const std::map<ObjectId, EditableObject>& objects() const { return objects_; }

  // Leaves the document without objects.
  std::map<ObjectId, EditableObject> take_objects() && { return std::exchange(objects_, {}); }

  // Under the next object number. Adding null reserves a number for set_object().
  ObjectId add_object(PdfObject value);
  ObjectId add_stream(Dictionary dictionary, Bytes data);
  void set_object(ObjectId id, EditableObject object);

  Result<const EditableObject*> object(ObjectId id) const;

  // Both fail for a stream, and for any other value that is no dictionary.
  Result<const Dictionary*> dictionary(ObjectId id) const;
  Result<Dictionary*> edit_dictionary(ObjectId id);

  // Follows references, if any, to a direct value; of a stream, that is its dictionary.
  Result<const PdfObject*> dereference(const PdfObject& value) const;

  // The same, but null stands for what cannot be followed.
  const PdfObject& resolve_or_null(const PdfObject& value) const;

  // The stream that references lead to; null when they lead to none.
  const EditableObject* find_stream(const PdfObject& value) const;

  // A copy of the dictionary that a value is or refers to. Null gives an empty one.
  Result<Dictionary> resolve_dictionary(const PdfObject& value) const;

  Result<ObjectId> catalog_id() const;

  // The direct value that a page has, or inherits along /Parent; the null object when there is none.
  Result<const PdfObject*> inherited_page_attribute(ObjectId page, std::string_view key) const;
  // The same, where a value that `usable` refuses counts as absent, so that an ancestor's is taken.
  Result<const PdfObject*> inherited_page_attribute(ObjectId page, std::string_view key,
                                                    bool (*usable)(const PdfObject&)) const;

  // The streams of a page's /Contents, in order.
  Result<std::vector<ObjectId>> page_content_ids(ObjectId page) const;

  // Removes every object that cannot be reached from the trailer.
  void prune();

 private:
  Result<ObjectId> last_reference(ObjectId id) const;

  std::map<ObjectId, EditableObject> objects_;
  std::uint64_t next_number_ = 1;
};

// Appends the references that a value holds, at any depth.
void collect_references(const PdfObject& value, std::vector<ObjectId>& references);

}  // namespace vexa::pdf
