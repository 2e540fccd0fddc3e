/*
 * Checks a password for revisions 2 to 4, where MD5 derives the file key from the password and RC4
 * proves it by reproducing the stored user entry. An owner password is not compared with anything
 * itself: it decrypts the owner entry to a padded user password, which then has to pass the user
 * check. The revision in the shared context sets the number of hash rounds and cipher passes for
 * each step.
 */
#include <algorithm>
#include <array>

#include "codecs/digest.h"
#include "pdf/reader/security/ciphers.h"
#include "pdf/reader/security/password_checks.h"

namespace vexa::pdf {
namespace {

using PaddedPassword = std::array<std::uint8_t, padded_password_size>;

constexpr PaddedPassword standard_padding = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                             0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                             0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

constexpr std::size_t md5_size = 16;

int extra_md5_rounds(const Rc4CheckContext& context) { return context.revision >= 3 ? 50 : 0; }
int rc4_passes(const Rc4CheckContext& context) { return context.revision >= 3 ? 20 : 1; }

// "abc" becomes its 3 bytes and the first 29 of the padding. An empty password becomes the padding
// alone, and one of 32 bytes or more is cut to 32 and gets none.
PaddedPassword pad_password(ByteView password) {
  PaddedPassword padded{};
  const std::size_t length = std::min(password.size(), padded.size());
  std::copy_n(password.begin(), length, padded.begin());
  std::copy_n(standard_padding.begin(), padded.size() - length, padded.begin() + length);
  return padded;
}

Bytes strip_password_padding(const PaddedPassword& padded) {
  // Looks for the earliest place from which the rest equals the start of the padding. At the end
  // the rest is empty and matches, so a password of 32 bytes is returned whole.
  auto end = padded.begin();
  while (!std::equal(end, padded.end(), standard_padding.begin())) ++end;
  return {padded.begin(), end};
}

// MD5 of the input, and then of the first `carried` bytes of each digest in turn.
Bytes stretch_key(ByteView input, std::size_t carried, const Rc4CheckContext& context) {
  auto digest = codecs::md5_digest(input);
  for (int round = 0; round < extra_md5_rounds(context); ++round) {
    digest = codecs::md5_digest(ByteView(digest).first(carried));
  }
  return to_bytes(ByteView(digest).first(context.key_length));
}

// Each pass XORs the data with a key stream, so the same passes encrypt and decrypt.
void apply_rc4_passes(ByteView key, MutableByteView data, const Rc4CheckContext& context) {
  // XOR gives the same result in any order, so decrypting does not have to count the passes down.
  for (int pass = 0; pass < rc4_passes(context); ++pass)
    rc4_apply(key, static_cast<std::uint8_t>(pass), data);
}

// Algorithm 2.
Bytes derive_file_key(const PaddedPassword& password, const Rc4CheckContext& context) {
  Bytes input = to_bytes(password);
  // The order of these parts and the little-endian form of the permissions are fixed by the
  // algorithm; any change yields another key.
  append(input, context.owner_entry);
  append_le<std::int32_t>(input, context.permissions);
  append(input, context.document_id);
  if (context.revision == 4 && !context.encrypt_metadata) append(input, "\xFF\xFF\xFF\xFF");
  return stretch_key(input, context.key_length, context);
}

// Algorithms 4 to 6. Gives the file key.
std::optional<Bytes> check_user_password_rc4(const PaddedPassword& password, const Rc4CheckContext& context) {
  Bytes key = derive_file_key(password, context);
  Bytes proof = to_bytes(standard_padding);
  if (context.revision >= 3) {
    append(proof, context.document_id);
    proof = to_bytes(codecs::md5_digest(proof));
  }
  apply_rc4_passes(key, proof, context);
  // Revision 2 compares all 32 bytes. Later revisions have a proof of 16 bytes, so the second half
  // of /U is ignored.
  if (!std::ranges::equal(proof, context.user_entry.first(proof.size()))) return std::nullopt;
  return key;
}

// Algorithm 7.
PaddedPassword user_password_behind(const PaddedPassword& owner_password, const Rc4CheckContext& context) {
  // The entry has exactly 32 bytes, so this is a plain copy into the array.
  PaddedPassword password = pad_password(context.owner_entry);
  apply_rc4_passes(stretch_key(owner_password, md5_size, context), password, context);
  return password;
}

}  // namespace

std::optional<Authentication> authenticate_rc4(ByteView candidate, const Rc4CheckContext& context) {
  const PaddedPassword padded = pad_password(candidate);
  const std::optional<Bytes> user_key = check_user_password_rc4(padded, context);
  if (!user_key && candidate.empty()) return std::nullopt;
  // The owner check also runs when the user check succeeded, so that both flags are reported for a
  // password that serves as both.
  const PaddedPassword hidden = user_password_behind(padded, context);
  const std::optional<Bytes> owner_key = check_user_password_rc4(hidden, context);
  if (!user_key && !owner_key) return std::nullopt;
  return Authentication{.file_key = user_key ? *user_key : *owner_key,
                        .password = strip_password_padding(user_key ? padded : hidden),
                        .user_authenticated = user_key.has_value(),
                        .owner_authenticated = owner_key.has_value()};
}

}  // namespace vexa::pdf
