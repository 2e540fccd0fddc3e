// AES (FIPS 197) in cipher block chaining mode. Padding is the caller's business.
#pragma once

#include <array>

#include "base/bytes.h"
#include "base/result.h"

namespace vexa::codecs {

inline constexpr std::size_t aes_block_size = 16;
using AesBlock = std::array<std::uint8_t, aes_block_size>;

// An expanded key. It overwrites itself with zeros when it is destroyed.
class AesKeySchedule {
 public:
  AesKeySchedule(const AesKeySchedule&) = default;
  AesKeySchedule& operator=(const AesKeySchedule&) = default;
  ~AesKeySchedule();

  std::span<const AesBlock> round_keys() const { return {round_keys_.data(), count_}; }

 private:
  friend Result<AesKeySchedule> aes_expand_key(ByteView key);
  AesKeySchedule() = default;

  std::array<AesBlock, 15> round_keys_{};
  std::size_t count_ = 0;
};

// Fails unless the key has 16, 24 or 32 bytes.
Result<AesKeySchedule> aes_expand_key(ByteView key);

// Both work in place on whole blocks. `chain` comes in as the initialisation vector and leaves as the last
// block of ciphertext, so a long message can be handled in several calls.
void aes_decrypt_blocks(const AesKeySchedule& schedule, MutableByteView data, AesBlock& chain);
void aes_encrypt_blocks(const AesKeySchedule& schedule, MutableByteView data, AesBlock& chain);

}  // namespace vexa::codecs
