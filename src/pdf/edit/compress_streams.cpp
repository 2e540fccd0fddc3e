/*
 * Replaces unfiltered stream data with deflated data where the file gets shorter, one object at a
 * time, through set_object().
 */
#include "pdf/edit/compress_streams.h"

#include "codecs/best_deflate.h"

namespace vexa::pdf {
namespace {

constexpr std::size_t filter_entry_size = std::string_view("/Filter/FlateDecode").size();

}  // namespace

Status compress_stream(EditableDocument& document, ObjectId id, const StopTest& stop) {
  const EditableObject& object = *TRY(document.object(id));
  if (!object.stream || object.value.find("Filter") != nullptr) return {};
  const std::size_t length = object.stream->size();
  if (length <= filter_entry_size) return {};
  Bytes compressed = TRY(codecs::zlib_compress_best(object.stream->view(), stop));
  // The entry takes 19 bytes, so 100 bytes of data must shrink to 80 or fewer: 81 + 19 saves
  // nothing.
  if (compressed.size() + filter_entry_size >= length) return {};

  Dictionary dictionary = *TRY(required(object.value.as_dictionary(), "stream without a dictionary"));
  // Left in, it would be read as the parameters of the new filter.
  dictionary_remove(dictionary, "DecodeParms");
  dictionary_set(dictionary, "Filter", PdfObject::name("FlateDecode"));
  dictionary_set_length(dictionary, compressed.size());
  document.set_object(id, {std::move(dictionary), RawStream(std::move(compressed)), length});
  return {};
}

Status compress_unfiltered_streams(EditableDocument& document, const StopTest& stop) {
  // Replacing the value under an existing key of the map keeps this iteration valid.
  for (const auto& [id, object] : document.objects()) {
    if (!object.stream || object.value.get("Type").is_name("Metadata")) continue;
    TRY(stop());
    TRY(compress_stream(document, id, stop));
  }
  return {};
}

}  // namespace vexa::pdf
