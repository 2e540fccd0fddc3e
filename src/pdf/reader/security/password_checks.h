// Proving a password, and deriving the file key from it (ISO 32000-2, 7.6.4).
#pragma once

#include <optional>

#include "base/bytes.h"

namespace vexa::pdf {

// What a password that was accepted has unlocked.
struct Authentication {
  Bytes file_key;
  Bytes password;  // The user password; empty after an owner password of revision 5 or 6, which hides it.
  bool user_authenticated = false;
  bool owner_authenticated = false;
};

inline constexpr std::size_t padded_password_size = 32;

// Revisions 2 to 4.
struct Rc4CheckContext {
  std::uint64_t revision = 2;
  std::size_t key_length = 5;  // 5 to 16 bytes.
  ByteView owner_entry;        // Exactly `padded_password_size` bytes of /O,
  ByteView user_entry;         // and of /U.
  std::int32_t permissions = 0;
  ByteView document_id;
  bool encrypt_metadata = true;
};

// Revisions 5 and 6. An entry that is too short makes the checks that need it fail.
struct Aes256CheckContext {
  std::uint64_t revision = 6;
  ByteView owner_entry;  // /O
  ByteView user_entry;   // /U
  ByteView owner_key;    // /OE
  ByteView user_key;     // /UE
};

// Both try one candidate as user and as owner password. The empty one can be the owner's only if it is also
// the user's.
std::optional<Authentication> authenticate_rc4(ByteView candidate, const Rc4CheckContext& context);
std::optional<Authentication> authenticate_aes256(ByteView candidate, const Aes256CheckContext& context);

}  // namespace vexa::pdf
