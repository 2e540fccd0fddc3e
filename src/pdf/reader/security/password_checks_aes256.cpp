/*
 * Checks a password against the /U and /O entries of revisions 5 and 6 and, where it fits,
 * decrypts the file key with it. The candidate is tried in up to two forms. For each form a salted
 * hash is compared with the stored one, and a second hash under another salt becomes the AES key
 * that unwraps the file key. The lengths of both entries are checked once on entry, and the code
 * behind that slices them without checking again.
 */
#include <algorithm>
#include <numeric>
#include <vector>

#include "base/utf8.h"
#include "codecs/aes.h"
#include "codecs/digest.h"
#include "pdf/reader/security/password_checks.h"
#include "pdf/reader/security/password_preparation.h"

namespace vexa::pdf {
namespace {

using codecs::aes_block_size;
using codecs::DigestState;

// /U and /O are a hash, the salt that validates a password, and the salt that wraps the file key.
constexpr std::size_t hash_size = 32;
constexpr std::size_t salt_size = 8;
// 48 bytes: the hash at 0 to 31, the validating salt at 32 to 39 and the wrapping salt at 40 to
// 47.
constexpr std::size_t entry_size = hash_size + 2 * salt_size;
constexpr std::size_t file_key_size = 32;

Bytes concatenate(ByteView first, ByteView second, ByteView third) {
  Bytes joined = to_bytes(first);
  append(joined, second);
  append(joined, third);
  return joined;
}

// Steps a and b of Algorithm 2.B.
Bytes encrypt_round_input(ByteView password, ByteView hash, ByteView user_data) {
  const Bytes unit = concatenate(password, hash, user_data);
  Bytes data;
  // 64 copies make the length a multiple of 64 whatever the unit's size, so the data is whole AES
  // blocks and needs no padding.
  for (int copy = 0; copy < 64; ++copy) append(data, unit);
  codecs::AesBlock chain;
  // The hash has 32, 48 or 64 bytes, so 16 for the key and the next 16 for the chaining value are
  // present after each digest.
  std::ranges::copy(hash.subspan(aes_block_size, aes_block_size), chain.begin());
  aes_encrypt_blocks(*codecs::aes_expand_key(hash.first(aes_block_size)), data, chain);
  return data;
}

// Algorithm 2.B, of which revision 5 has only the first step.
Bytes hash_password_r6(ByteView password, ByteView salt, ByteView user_data, std::uint64_t revision) {
  Bytes hash = digest_of(DigestState::sha256(), concatenate(password, salt, user_data));
  if (revision == 5) return hash;
  // The order counts, as the remainder is the index: 0 picks SHA-256, 1 SHA-384 and 2 SHA-512.
  const std::array digests = {DigestState::sha256(), DigestState::sha384(), DigestState::sha512()};
  for (int round = 1;; ++round) {
    const Bytes data = encrypt_round_input(password, hash, user_data);
    // 256 is 1 modulo 3, so the sum of a number's bytes leaves the same remainder as the number.
    hash = digest_of(digests[std::accumulate(data.begin(), data.begin() + aes_block_size, 0U) % 3], data);
    // Round 64 is the last if the final byte is at most 32, round 100 if it is at most 68. A byte
    // is at most 255, so the loop ends by round 287.
    if (round >= 64 && data.back() <= round - 32) break;
  }
  // The last round may have left 48 or 64 bytes, of which the first 32 count.
  hash.resize(hash_size);
  return hash;
}

// The user's entries, or the owner's.
struct Lock {
  ByteView entry;
  ByteView wrapped_key;
  // Empty for the user. For the owner it is the first 48 bytes of /U, which bind the owner's
  // hashes to that user entry.
  ByteView user_data;
  std::uint64_t revision;

  bool opens_with(ByteView password) const {
    return std::ranges::equal(
        hash_password_r6(password, entry.subspan(hash_size, salt_size), user_data, revision),
        entry.first(hash_size));
  }

  std::optional<Bytes> unwrap_file_key(ByteView password) const {
    if (wrapped_key.size() < file_key_size) return std::nullopt;
    const ByteView salt = entry.subspan(hash_size + salt_size, salt_size);
    Bytes key = to_bytes(wrapped_key.first(file_key_size));
    codecs::AesBlock chain{};
    aes_decrypt_blocks(*codecs::aes_expand_key(hash_password_r6(password, salt, user_data, revision)), key,
                       chain);
    return key;
  }
};

// Algorithm 2.A.
std::optional<Authentication> check_password_aes256(ByteView password, const Aes256CheckContext& context) {
  const Lock user{context.user_entry, context.user_key, {}, context.revision};
  const Lock owner{context.owner_entry, context.owner_key, context.user_entry.first(entry_size),
                   context.revision};
  const bool is_user = user.opens_with(password);
  // An empty password that failed as the user's is not hashed again for the owner.
  const bool is_owner = (is_user || !password.empty()) && owner.opens_with(password);
  if (!is_user && !is_owner) return std::nullopt;
  // Where the password fits both, the user's entries supply the key.
  std::optional<Bytes> key = (is_user ? user : owner).unwrap_file_key(password);
  if (!key) return std::nullopt;
  return Authentication{.file_key = std::move(*key),
                        .password = is_user ? to_bytes(password) : Bytes(),
                        .user_authenticated = is_user,
                        .owner_authenticated = is_owner};
}

// Writers should prepare a password, but not all do; fewer did at revision 5.
std::vector<Bytes> forms_to_try(ByteView candidate, std::uint64_t revision) {
  const Bytes raw = to_bytes(candidate.first(std::min(candidate.size(), max_aes256_password_size)));
  // Validity is judged on the whole candidate, because the cut to 127 bytes may split a character.
  if (!is_valid_utf8(as_text(candidate))) return {raw};
  const Bytes prepared = normalize_password(as_text(candidate));
  if (prepared == raw) return {raw};
  if (revision == 5) return {raw, prepared};
  return {prepared, raw};
}

}  // namespace

std::optional<Authentication> authenticate_aes256(ByteView candidate, const Aes256CheckContext& context) {
  if (context.user_entry.size() < entry_size || context.owner_entry.size() < entry_size) return std::nullopt;
  for (const Bytes& password : forms_to_try(candidate, context.revision)) {
    if (auto authentication = check_password_aes256(password, context)) return authentication;
  }
  return std::nullopt;
}

}  // namespace vexa::pdf
