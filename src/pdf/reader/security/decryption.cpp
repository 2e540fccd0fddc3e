/*
 * Strings are decrypted inside a parsed object, while a stream's raw bytes become new data that
 * carries its own pool reservation. Both paths first rule out what is stored unencrypted, then
 * pick a method and derive the object's key from the authenticated file key. For streams, a /Crypt
 * filter can override the document's method. The dictionary is afterwards rewritten to describe
 * the decrypted data.
 */
#include "pdf/reader/security/decryption.h"

#include <algorithm>

#include "base/arithmetic.h"
#include "codecs/aes.h"
#include "pdf/reader/filters/filter_chain.h"
#include "pdf/reader/security/security_handler.h"

namespace vexa::pdf {
namespace {

constexpr std::uint64_t pool_bytes_per_data_byte = 4;
constexpr std::uint64_t pool_bytes_per_decryption = 1024;

bool is_stored_in_the_clear(const SecurityHandler& handler, ObjectId id, const PdfObject& type) {
  return handler.encrypt_dictionary_ids.contains(id) || type.is_name("XRef") ||
         (type.is_name("Metadata") && !handler.encrypt_metadata);
}

// The third test recognizes a signature that has neither /Type nor /FT, by its /ByteRange and
// /Filter.
bool is_signature_dictionary(const PdfObject& object) {
  return object.get("Type").is_name("Sig") || object.get("FT").is_name("Sig") ||
         (object.get("ByteRange").as_array() != nullptr && object.get("Filter").as_name());
}

Status decrypt_strings(PdfObject& object, CryptMethod method, ByteView key, PdfBudget& budget) {
  if (PdfString* string = object.as_string()) {
    string->hex_form = true;
    return decrypt_bytes(method, key, string->bytes, budget);
  }
  if (Array* array = object.as_array()) {
    for (PdfObject& element : *array) TRY(decrypt_strings(element, method, key, budget));
  } else if (Dictionary* dictionary = object.as_dictionary()) {
    // Judged for each dictionary by itself: only the direct /Contents of a signature is left as it
    // is, while its other entries and any dictionaries around it are decrypted.
    const bool signature = is_signature_dictionary(object);
    for (DictEntry& entry : *dictionary) {
      if (!signature || entry.key != "Contents") TRY(decrypt_strings(entry.value, method, key, budget));
    }
  }
  return {};
}

Result<StreamData> decrypt_with_method(const SecurityHandler& handler, ObjectId id, CryptMethod method,
                                       ByteView raw, PdfBudget& budget) {
  if (method == CryptMethod::none) return StreamData(raw);
  const std::uint64_t unit = method == CryptMethod::rc4 ? 1 : codecs::aes_block_size;
  const std::uint64_t size = ceil_div(raw.size(), unit) * unit;
  // Covers the copy and the work on it. For 1000 bytes of AES data the size rounds up to 1008, and
  // 4 * 1008 + 1024 = 5056 bytes are reserved. Both this and the decoded-byte charge come before
  // the copy, so a refusal allocates nothing for it.
  PoolReservation charge = TRY(
      PoolReservation::acquire(budget.pool(), pool_bytes_per_data_byte * size + pool_bytes_per_decryption));
  TRY(budget.charge_decoded(size));
  Bytes data = to_bytes(raw);
  TRY(decrypt_bytes(method, derive_object_key(handler.authentication->file_key, id, method), data, budget));
  // Cut to the capacity rather than the size, since stripping padding shortens the data without
  // freeing memory. The reservation then lives as long as the stream data.
  charge.shrink_to(data.capacity());
  return StreamData(std::move(data), std::move(charge));
}

// A stream's filters, of which the one at `index` is /Crypt.
struct CryptFilterUse {
  Array filters;
  bool filters_listed = false;  // /Filter is an array.
  std::size_t index = 0;
  PdfObject decode_parms;

  bool has_typed_parameters() const { return decode_parms.get("Type").is_name("CryptFilterDecodeParms"); }

  // A list of parameters is matched to the filters by position, and only if both are arrays of
  // equal length. Otherwise a single dictionary counts only if its /Type says that it is meant for
  // /Crypt, as it could belong to another filter.
  const PdfObject& parameters() const {
    const Array* list = decode_parms.as_array();
    if (list != nullptr && filters_listed && list->size() == filters.size()) return (*list)[index];
    return has_typed_parameters() ? decode_parms : null_object();
  }
};

Result<std::optional<CryptFilterUse>> find_crypt_filter(PdfDocument& document, const PdfObject& dictionary) {
  CryptFilterUse use{.filters = TRY(resolve_filters(document, dictionary))};
  const auto crypt = std::ranges::find_if(use.filters, [](const PdfObject& f) { return f.is_name("Crypt"); });
  // No /Crypt filter is a normal result, distinct from a failure to resolve the entries.
  if (crypt == use.filters.end()) return std::optional<CryptFilterUse>();
  use.index = crypt - use.filters.begin();
  use.filters_listed = TRY(document.resolve_entry(dictionary, "Filter")).as_array() != nullptr;
  use.decode_parms = TRY(document.resolve_entry(dictionary, "DecodeParms"));
  return std::optional(std::move(use));
}

Result<CryptMethod> method_of(PdfDocument& document, const SecurityHandler& handler,
                              const CryptFilterUse& use, CryptMethod otherwise) {
  const PdfObject parameters = TRY(document.resolve_reference_chain(use.parameters()));
  const PdfObject value = TRY(document.resolve_entry(parameters, "Name"));
  // Crypt filters exist only from version 4 on, so an older handler keeps the document's method.
  if (handler.version < 4) return otherwise;
  const std::optional<std::string_view> name = value.as_name();
  // Parameters that are marked as meant for /Crypt but give no name stand for the default,
  // Identity, which means no decryption.
  if (!name) return use.has_typed_parameters() ? CryptMethod::none : otherwise;
  const auto filter = handler.crypt_filters.find(*name);
  // The document's own filters are looked up first, so one that it defines as Identity wins over
  // the built-in meaning below. An unknown name falls back to the method passed in.
  if (filter != handler.crypt_filters.end()) return filter->second;
  return *name == "Identity" ? CryptMethod::none : otherwise;
}

// The data is already decrypted, so /Crypt must not be applied again by whoever runs the filters.
// Parameters are cut at the same index to stay aligned: [Crypt, Flate] with [A, B] becomes [Flate]
// with [B]. If /Crypt was the only filter, both entries disappear.
void remove_crypt_filter(Dictionary& dictionary, CryptFilterUse use) {
  dictionary_remove(dictionary, "Filter");
  dictionary_remove(dictionary, "DecodeParms");
  use.filters.erase(use.filters.begin() + use.index);
  if (use.filters.empty()) return;
  dictionary_set(dictionary, "Filter", std::move(use.filters));
  if (Array* list = use.decode_parms.as_array(); list != nullptr && use.index < list->size()) {
    list->erase(list->begin() + use.index);
  }
  if (!use.decode_parms.is_null()) dictionary_set(dictionary, "DecodeParms", std::move(use.decode_parms));
}

}  // namespace

Status decrypt_fetched_strings(const SecurityHandler& handler, ObjectId id, PdfObject& object,
                               PdfBudget& budget) {
  if (is_stored_in_the_clear(handler, id, object.get("Type"))) return {};
  // One key serves all strings of the object, nested ones too, as it depends only on the object's
  // id and the method.
  const Bytes key = derive_object_key(handler.authentication->file_key, id, handler.string_method);
  return decrypt_strings(object, handler.string_method, key, budget);
}

Result<StreamData> decrypt_stream_data(PdfDocument& document, const SecurityHandler& handler, ObjectId id,
                                       PdfObject& dictionary, ByteView raw) {
  const PdfObject type = TRY(document.resolve_entry(dictionary, "Type"));
  if (is_stored_in_the_clear(handler, id, type)) return StreamData(raw);
  CryptMethod method = type.is_name("EmbeddedFile") ? handler.embedded_file_method : handler.stream_method;
  // Must precede the decryption, as the filter found here may change the method.
  std::optional<CryptFilterUse> crypt = TRY(find_crypt_filter(document, dictionary));
  if (crypt) method = TRY(method_of(document, handler, *crypt, method));

  StreamData data = TRY(decrypt_with_method(handler, id, method, raw, document.budget()));
  // Changed only after decryption has succeeded, so a failure leaves the dictionary as it was.
  if (crypt) remove_crypt_filter(*dictionary.as_dictionary(), std::move(*crypt));
  // AES data shrinks by its initialization vector and padding, so the old length would no longer
  // fit. A dictionary without /Length does not gain one.
  if (dictionary.find("Length") != nullptr) dictionary_set_length(*dictionary.as_dictionary(), data.size());
  return data;
}

}  // namespace vexa::pdf
