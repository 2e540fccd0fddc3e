/*
 * Serialises a document by giving its objects consecutive numbers, rewriting each reference to
 * match and passing the text to a file writer. Two passes over the objects must yield the same
 * bytes: the first finds the size, the second fills a buffer of that size. Both public functions
 * share this path and differ in whether the object map is const, which decides if stream data is
 * released on the way.
 */
#include "pdf/edit/write_document.h"

#include <utility>

#include "base/large_buffer.h"
#include "pdf/edit/classic_file.h"
#include "pdf/reader/writer.h"

namespace vexa::pdf {
namespace {

using Numbering = std::map<ObjectId, std::uint64_t>;
using Objects = std::map<ObjectId, EditableObject>;

// Changes the value in place, at any depth. A reference to an object that is not in the map
// becomes null, since its old number could now belong to another object.
void renumber(PdfObject& value, const Numbering& numbers) {
  if (const ObjectId* id = value.as_reference()) {
    const auto entry = numbers.find(*id);
    value = entry != numbers.end() ? PdfObject(ObjectId{entry->second}) : PdfObject();
  } else if (Array* array = value.as_array()) {
    for (PdfObject& element : *array) renumber(element, numbers);
  } else if (Dictionary* dictionary = value.as_dictionary()) {
    for (DictEntry& entry : *dictionary) renumber(entry.value, numbers);
  }
}

// Takes the value as a copy, because renumbering must not touch the document: each object is
// written twice, and a second renumbering would start from numbers already replaced.
Result<Bytes> text_of(PdfObject value, const Numbering& numbers) {
  renumber(value, numbers);
  Bytes text;
  TRY(write_object(value, text));
  return text;
}

Status write_indirect(ClassicFileWriter& file, const EditableObject& object, const Numbering& numbers) {
  if (!object.stream) return file.add_object({TRY(text_of(object.value, numbers))});
  Dictionary dictionary = *TRY(required(object.value.as_dictionary(), "stream without a dictionary"));
  // Set on the copy, so that /Length matches the data even where the document holds an outdated
  // number or a reference.
  dictionary_set_length(dictionary, object.stream->size());
  const Bytes text = TRY(text_of(std::move(dictionary), numbers));
  return file.add_object({text, as_bytes(stream_opening), object.stream->view(), as_bytes(stream_closing)});
}

// Follows the order of the map from 1 without gaps: objects 3, 7 and 9 become 1, 2 and 3. As the
// keys arrive sorted, the end is the right hint for each insertion.
Numbering numbering_of(const Objects& objects) {
  Numbering numbers;
  for (const auto& entry : objects) numbers.emplace_hint(numbers.end(), entry.first, numbers.size() + 1);
  return numbers;
}

// Objects of their own give up their stream data as soon as it is in the file, and the memory goes back to
// the system as the file grows, which can then use it.
template <typename ObjectMap>
Status add_objects(ClassicFileWriter& file, ObjectMap& objects, const Numbering& numbers,
                   const StopTest& stop) {
  // 16 MiB of released data for each call, so that many small streams do not each cause one.
  constexpr std::uint64_t returned_in_steps_of = 16 << 20;
  std::uint64_t released = 0;
  for (auto& entry : objects) {
    TRY(stop());
    TRY(write_indirect(file, entry.second, numbers));
    if constexpr (!std::is_const_v<ObjectMap>) {
      if (!entry.second.stream) continue;
      released += entry.second.stream->size();
      entry.second.stream.reset();
      if (released < returned_in_steps_of) continue;
      return_freed_memory();
      released = 0;
    }
  }
  return {};
}

Result<std::string> trailer_text(const Dictionary& trailer, const Numbering& numbers) {
  std::string text;
  for (const DictEntry& entry : trailer) {
    const Bytes value = TRY(text_of(entry.value, numbers));
    text += fmt::format("/{} {}\n", entry.key, as_text(value));
  }
  return text;
}

// The file is laid out twice, first only to measure it, so that it is built in a buffer of its final size: a
// growing buffer, when it moves, holds a large file twice for a moment.
template <typename ObjectMap>
Result<Bytes> write_file(std::string_view version, ObjectMap& objects, const Dictionary& trailer,
                         std::uint64_t limit, const StopTest& stop) {
  const Numbering numbers = numbering_of(objects);
  ClassicFileWriter measured = TRY(ClassicFileWriter::measure(version, limit));
  // Const here even when the caller gave up its objects: otherwise this pass would drop the
  // streams, and the second would write their dictionaries as plain objects.
  TRY(add_objects(measured, std::as_const(objects), numbers, stop));
  const std::string trailer_entries = TRY(trailer_text(trailer, numbers));
  TRY(measured.close(trailer_entries));

  ClassicFileWriter file = TRY(ClassicFileWriter::begin(version, limit, measured.size()));
  TRY(add_objects(file, objects, numbers, stop));
  TRY(file.close(trailer_entries));
  return std::move(file).take();
}

}  // namespace

Result<Bytes> write_document(const EditableDocument& document, std::uint64_t limit, const StopTest& stop) {
  return write_file(document.version, document.objects(), document.trailer, limit, stop);
}

Result<Bytes> write_document(EditableDocument&& document, std::uint64_t limit, const StopTest& stop) {
  // Version and trailer are copied before the objects are moved out of the document.
  const std::string version = document.version;
  const Dictionary trailer = document.trailer;
  Objects objects = std::move(document).take_objects();
  return write_file(version, objects, trailer, limit, stop);
}

}  // namespace vexa::pdf
