/*
 * Reads the trailer's /Encrypt dictionary into a SecurityHandler and looks for an encoding of the
 * password that opens the document. References are resolved first, so that the later steps see
 * plain values. Version and revision come next, because the reading of the crypt filters and the
 * choice of password check depend on them. The candidates are then tried in turn until one is
 * accepted. A wrong password is not a failure: the handler is returned without an authentication.
 */
#include "pdf/reader/security/security_handler.h"

#include <array>

#include "base/arithmetic.h"
#include "base/number_text.h"
#include "pdf/reader/security/password_preparation.h"

namespace vexa::pdf {
namespace {

constexpr std::string_view unsupported = "unsupported PDF encryption";
constexpr int max_depth = 64;
constexpr std::uint64_t pool_bytes_per_password_byte = 8;
constexpr std::uint64_t pool_bytes_per_handler = 1 << 20;

// Replaces every reference in `value` by the object that it names, and collects their identifiers.
Status resolve_object_tree(PdfDocument& document, PdfObject& value, std::set<ObjectId>& ids, int depth) {
  // References may form a cycle. Following one counts as a level, so a cycle ends here too.
  if (depth > max_depth) return fail(unsupported);
  // Charged for each value visited, because an object that is referenced from many places is
  // expanded anew at each of them, and the depth limit does not bound that.
  TRY(document.budget().charge_working_memory());
  if (const ObjectId* id = value.as_reference()) {
    // `id` points into `value`, so it must be used before the assignment replaces what it points
    // to.
    ids.insert(*id);
    value = TRY(document.fetch_object(*id));
    // The object fetched may itself be a reference or hold more of them.
    return resolve_object_tree(document, value, ids, depth + 1);
  }
  if (Array* array = value.as_array()) {
    for (PdfObject& element : *array) TRY(resolve_object_tree(document, element, ids, depth + 1));
  } else if (Dictionary* dictionary = value.as_dictionary()) {
    for (DictEntry& entry : *dictionary) TRY(resolve_object_tree(document, entry.value, ids, depth + 1));
  } else if (const PdfString* string = value.as_string()) {
    TRY(document.budget().charge_decoded(string->bytes.size()));
  }
  return {};
}

bool is_supported(std::uint64_t version, std::uint64_t revision) {
  if (version == 1 || version == 2) return revision == 2 || revision == 3;
  if (version == 4) return revision == 4;
  return version == 5 && (revision == 5 || revision == 6);
}

Result<CryptMethod> read_crypt_method(const PdfObject& method, std::uint64_t version) {
  // A filter without a method, or with /None, leaves data as it is. Any other method has to belong
  // to the version: /AESV3 in version 4 is refused below.
  if (method.as_token() == nullptr || method.is_null() || method.is_name("None")) return CryptMethod::none;
  if (version == 4 && method.is_name("V2")) return CryptMethod::rc4;
  if (version == 4 && method.is_name("AESV2")) return CryptMethod::aes_v2;
  if (version == 5 && method.is_name("AESV3")) return CryptMethod::aes_v3;
  return fail(unsupported);
}

CryptMethod crypt_method_for_name(const SecurityHandler& handler, std::optional<std::string_view> name) {
  // Crypt filters exist from version 4 on; before that, RC4 applies to everything.
  if (handler.version < 4) return CryptMethod::rc4;
  const auto filter = name ? handler.crypt_filters.find(*name) : handler.crypt_filters.end();
  // A name that /CF does not define, as is usual for /Identity, means no encryption, and so does a
  // missing name.
  return filter != handler.crypt_filters.end() ? filter->second : CryptMethod::none;
}

Status read_crypt_filters(const PdfObject& encrypt, SecurityHandler& handler) {
  if (const Dictionary* filters = encrypt.get("CF").as_dictionary()) {
    for (const DictEntry& filter : *filters) {
      handler.crypt_filters[filter.key] = TRY(read_crypt_method(filter.value.get("CFM"), handler.version));
    }
  }
  // The names are looked up in the map filled above, so this has to follow the loop.
  handler.string_method = crypt_method_for_name(handler, encrypt.get("StrF").as_name());
  handler.stream_method = crypt_method_for_name(handler, encrypt.get("StmF").as_name());
  const std::optional<std::string_view> embedded = encrypt.get("EFF").as_name();
  // Without /EFF, embedded files are treated like other streams.
  handler.embedded_file_method = embedded ? crypt_method_for_name(handler, embedded) : handler.stream_method;
  return {};
}

Status read_parameters(const PdfObject& encrypt, SecurityHandler& handler) {
  // A missing or malformed number becomes 0, which is_supported refuses.
  handler.version = encrypt.get("V").as_unsigned().value_or(0);
  handler.revision = encrypt.get("R").as_unsigned().value_or(0);
  if (!encrypt.get("Filter").is_name("Standard") || !is_supported(handler.version, handler.revision)) {
    return fail(unsupported);
  }
  TRY(read_crypt_filters(encrypt, handler));
  // Only an explicit false from version 4 on turns this off; a missing or odd value counts as
  // true.
  handler.encrypt_metadata = handler.version < 4 || !encrypt.get("EncryptMetadata").is_token("false");

  // Some writers give the 32 flags as an unsigned number.
  const Token& permissions = *TRY(required(encrypt.get("P").as_token(), unsupported));
  // Parsing in 64 bits and then narrowing keeps the low 32 bits: 4294967292 becomes -4, the same
  // flags as in a file that says -4.
  handler.permissions =
      static_cast<std::int32_t>(TRY(required(parse_integer<std::int64_t>(permissions.text), unsupported)));
  return {};
}

// Empty for what is no string.
ByteView string_bytes(const PdfObject& value) {
  // The view points into `value`, which has to outlive it.
  return value.as_string() != nullptr ? ByteView(value.as_string()->bytes) : ByteView();
}

ByteView document_id(const PdfObject& trailer) {
  // Static, because the view returned below must stay valid after the call.
  static constexpr std::array<std::uint8_t, 16> absent{};
  const Array* ids = trailer.get("ID").as_array();
  if (ids == nullptr || ids->empty() || ids->front().as_string() == nullptr) return absent;
  return string_bytes(ids->front());
}

Result<Rc4CheckContext> rc4_context(const PdfObject& encrypt, const PdfObject& trailer,
                                    const SecurityHandler& handler) {
  // Version 4 uses 128 bits whatever /Length says. For the others a missing /Length means 40.
  const std::uint64_t bits = handler.version == 4 ? 128 : encrypt.get("Length").as_unsigned().value_or(40);
  const ByteView owner = string_bytes(encrypt.get("O"));
  const ByteView user = string_bytes(encrypt.get("U"));
  // What passes is 5 to 16 whole bytes, the range that Rc4CheckContext requires and that one MD5
  // digest can fill.
  if (bits < 40 || bits > 128 || bits % 8 != 0) return fail(unsupported);
  // Longer entries are accepted and cut to 32 bytes; shorter ones could not be sliced.
  if (owner.size() < padded_password_size || user.size() < padded_password_size) return fail(unsupported);
  return Rc4CheckContext{.revision = handler.revision,
                         .key_length = bits / 8,
                         .owner_entry = owner.first(padded_password_size),
                         .user_entry = user.first(padded_password_size),
                         .permissions = handler.permissions,
                         .document_id = document_id(trailer),
                         .encrypt_metadata = handler.encrypt_metadata};
}

Aes256CheckContext aes256_context(const PdfObject& encrypt, const SecurityHandler& handler) {
  return {.revision = handler.revision,
          .owner_entry = string_bytes(encrypt.get("O")),
          .user_entry = string_bytes(encrypt.get("U")),
          .owner_key = string_bytes(encrypt.get("OE")),
          .user_key = string_bytes(encrypt.get("UE"))};
}

Result<SecurityHandler> build_handler(PdfDocument& document, const PdfObject& trailer, ByteView password) {
  SecurityHandler handler;
  PdfObject encrypt = trailer.get("Encrypt");
  TRY(resolve_object_tree(document, encrypt, handler.encrypt_dictionary_ids, 0));
  TRY(read_parameters(encrypt, handler));
  for (const Bytes& candidate : password_encoding_candidates(password)) {
    // One candidate can cost many rounds of hashing, so a request to stop is looked for before
    // each.
    TRY(document.budget().check_stop());
    // The contexts hold views into `encrypt` and `trailer`, both of which outlive the check.
    handler.authentication = handler.version == 5
                                 ? authenticate_aes256(candidate, aes256_context(encrypt, handler))
                                 : authenticate_rc4(candidate, TRY(rc4_context(encrypt, trailer, handler)));
    if (handler.authentication) break;
  }
  return handler;
}

}  // namespace

Result<SecurityHandler> setup_security_handler(PdfDocument& document, const PdfObject& trailer,
                                               ByteView password) {
  // A password of 100 bytes reserves 800 + 1048576 bytes. The saturating sums keep a huge size
  // from wrapping round to a small reservation. A failure here returns at once and keeps its own
  // message.
  TRY(document.budget().reserve(
      saturating_add(saturating_mul(password.size(), pool_bytes_per_password_byte), pool_bytes_per_handler)));
  return with_message(build_handler(document, trailer, password), unsupported);
}

}  // namespace vexa::pdf
