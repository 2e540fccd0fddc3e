#include "pdf/edit/load_document.h"

#include "base/text.h"
#include "pdf/reader/file_header.h"
#include "pdf/reader/page_tree.h"

namespace vexa::pdf {
namespace {

// In proportion to the file: object streams hold a few values for each byte, and finding the end of a stream
// may take a few scans. However small the working budget, a file may be all plain values of ordinary length.
ReaderContext reader_context(std::uint64_t file_size, const EditLimits& limits) {
  constexpr std::uint64_t steps_for_any_file = 2'000'000;
  constexpr std::uint64_t bytes_for_any_file = 64 << 20;
  constexpr std::uint64_t bytes_per_plain_value = 4;
  const std::uint64_t most_steps = std::max(limits.parser_steps(), file_size / bytes_per_plain_value);
  return {.limits = {.parser_steps = std::min(steps_for_any_file + 8 * file_size, most_steps),
                     .decoded_bytes =
                         bytes_for_any_file + std::min(64 * file_size, limits.working_bytes) + 4 * file_size,
                     .stop = limits.stop},
          .accept_missing_checksum = [] { return Status(); }};
}

bool describes_xref(const DictEntry& entry) {
  return is_one_of(entry.key, {"Size", "Prev", "XRefStm", "Type", "W", "Index", "Length", "Filter",
                               "DecodeParms", "DL", "Encrypt"});
}

// Of duplicate keys only the one that counts stays, so that what the others refer to is not kept alive.
void drop_hidden_entries(PdfObject& value) {
  if (Array* array = value.as_array()) {
    for (PdfObject& element : *array) drop_hidden_entries(element);
  } else if (Dictionary* dictionary = value.as_dictionary()) {
    std::map<std::string, std::size_t> occurrences;
    for (const DictEntry& entry : *dictionary) ++occurrences[entry.key];
    Dictionary kept;
    for (DictEntry& entry : *dictionary) {
      if (--occurrences[entry.key] != 0) continue;
      drop_hidden_entries(entry.value);
      kept.push_back(std::move(entry));
    }
    *dictionary = std::move(kept);
  }
}

Result<EditableObject> read_object(PdfDocument& file, ObjectId id) {
  StreamLookup found = TRY(file.fetch_object_or_stream(id));
  if (file.is_lost(id)) return fail("lost to damage");
  EditableObject object;
  if (found.is_stream()) {
    object.stream = RawStream::borrow(TRY(file.read_stream_data(found)));
    dictionary_set_length(*TRY(required(found.object.as_dictionary(), "stream without a dictionary")),
                          object.stream->size());
  }
  object.value = std::move(found.object);
  drop_hidden_entries(object.value);
  return object;
}

// An object that the file does not hold is kept as null, so that no new object takes its number.
Status read_reachable_objects(PdfDocument& file, EditableDocument& document) {
  std::vector<ObjectId> pending;
  collect_references(document.trailer, pending);
  while (!pending.empty()) {
    const ObjectId id = pending.back();
    pending.pop_back();
    if (document.objects().contains(id)) continue;
    TRY(file.budget().charge_working_memory());
    Result<EditableObject> object = read_object(file, id);
    TRY(file.check_limits());
    if (!object) return fail("object {} {}: {}", id.number, id.generation, object.error().message);
    collect_references(object->value, pending);
    document.set_object(id, std::move(*object));
  }
  return {};
}

// A node of the page tree may lack the /Type that ISO 32000-1 (7.7.3) requires, and that other readers need
// to find the pages of what is written.
Status name_node(EditableDocument& document, ObjectId id, std::string_view type) {
  Dictionary& node = *TRY(document.edit_dictionary(id));
  const PdfObject* named = dictionary_get(node, "Type");
  if (named == nullptr || named->is_null()) dictionary_set(node, "Type", PdfObject::name(type));
  return {};
}

Result<std::vector<ObjectId>> list_pages(PdfDocument& file, EditableDocument& document) {
  PageCollection pages = TRY(collect_pages(file));
  if (pages.irregularity) return fail(*pages.irregularity);
  for (const ObjectId id : pages.page_ids) {
    if (pages.nodes[id]) return fail("a page is not an indirect object");
    TRY(name_node(document, id, "Page"));
  }
  for (const auto& [id, attributes] : pages.nodes) {
    if (attributes) TRY(name_node(document, id, "Pages"));
  }
  return std::move(pages.page_ids);
}

bool is_version(std::string_view text) {
  return text.size() == 3 && is_ascii_digit(text[0]) && text[1] == '.' && is_ascii_digit(text[2]);
}

}  // namespace

Result<EditableDocument> load_editable_document(ByteView source, const EditLimits& limits) {
  const std::string version = TRY(required(read_header_version(source), "invalid file header"));
  PdfDocument file =
      TRY(parse_document(source, reader_context(source.size(), limits), {.refuse_encrypted = true}));

  EditableDocument document;
  if (is_version(version)) document.version = version;
  document.trailer = *file.trailer().as_dictionary();
  std::erase_if(document.trailer, describes_xref);
  TRY(read_reachable_objects(file, document));
  document.pages = TRY(list_pages(file, document));
  // Recovery may have taken a dictionary without this for the catalog.
  dictionary_set(*TRY(document.edit_dictionary(file.catalog_id())), "Type", PdfObject::name("Catalog"));
  return document;
}

}  // namespace vexa::pdf
