#include "pdf/edit/write_document.h"

#include "pdf/edit/classic_file.h"
#include "pdf/reader/writer.h"

namespace vexa::pdf {
namespace {

using Numbering = std::map<ObjectId, std::uint64_t>;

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

Result<Bytes> text_of(PdfObject value, const Numbering& numbers) {
  renumber(value, numbers);
  Bytes text;
  TRY(write_object(value, text));
  return text;
}

Status write_indirect(ClassicFileWriter& file, const EditableObject& object, const Numbering& numbers) {
  if (!object.stream) return file.add_object({TRY(text_of(object.value, numbers))});
  Dictionary dictionary = *TRY(required(object.value.as_dictionary(), "stream without a dictionary"));
  dictionary_set_length(dictionary, object.stream->size());
  const Bytes text = TRY(text_of(std::move(dictionary), numbers));
  return file.add_object({text, as_bytes(stream_opening), object.stream->view(), as_bytes(stream_closing)});
}

}  // namespace

Result<Bytes> write_document(const EditableDocument& document, std::uint64_t limit, const StopTest& stop) {
  Numbering numbers;
  for (const auto& entry : document.objects())
    numbers.emplace_hint(numbers.end(), entry.first, numbers.size() + 1);

  ClassicFileWriter file = TRY(ClassicFileWriter::begin(document.version, limit));
  for (const auto& entry : document.objects()) {
    TRY(stop());
    TRY(write_indirect(file, entry.second, numbers));
  }
  std::string trailer;
  for (const DictEntry& entry : document.trailer) {
    const Bytes text = TRY(text_of(entry.value, numbers));
    trailer += fmt::format("/{} {}\n", entry.key, as_text(text));
  }
  return std::move(file).finish(trailer);
}

}  // namespace vexa::pdf
