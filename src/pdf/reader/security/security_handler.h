// The standard security handler (ISO 32000-2, 7.6.4): versions 1, 2, 4 and 5, with revisions 2 to 6.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "pdf/reader/document.h"
#include "pdf/reader/security/ciphers.h"
#include "pdf/reader/security/password_checks.h"

namespace vexa::pdf {

using CryptFilterMap = std::map<std::string, CryptMethod, std::less<>>;

struct SecurityHandler {
  std::optional<Authentication> authentication;  // Nothing when the password was wrong.
  std::uint64_t version = 0;
  std::uint64_t revision = 0;
  std::int32_t permissions = 0;
  bool encrypt_metadata = true;
  std::set<ObjectId> encrypt_dictionary_ids;  // These objects are stored in the clear.
  CryptFilterMap crypt_filters;
  CryptMethod string_method = CryptMethod::none;
  CryptMethod stream_method = CryptMethod::none;
  CryptMethod embedded_file_method = CryptMethod::none;
};

// Reads the trailer's /Encrypt, of a document that has no handler yet, and tries the password. Fails for the
// pool's limit, and else with "unsupported PDF encryption".
Result<SecurityHandler> setup_security_handler(PdfDocument& document, const PdfObject& trailer,
                                               ByteView password);

}  // namespace vexa::pdf
