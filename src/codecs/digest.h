// Message digests and checksums over input that arrives in pieces.
#pragma once

#include <array>

#include "base/bytes.h"

namespace vexa::codecs {

// The last four give their bare running value as four big-endian bytes: nothing is inverted or folded.
enum class DigestAlgorithm {
  md5,
  ripemd,   // 16, 20, 32 or 40 bytes
  murmur3,  // x64, 128 bits
  sha1,
  sha256,  // 28 or 32 bytes
  sha512,  // 48 or 64 bytes
  sm3,
  blake2b,    // 1 to 64 bytes, without a key
  sha3,       // 28, 32, 48 or 64 bytes
  crc32_msb,  // polynomial 0x04C11DB7, most significant bit first
  crc32_reflected,
  bsd_sum,
  sysv_sum,
};

// The words that an algorithm carries from block to block; each uses the start of one of the arrays.
struct DigestChain {
  std::array<std::uint32_t, 10> narrow{};
  std::array<std::uint64_t, 25> wide{};
};

// A plain value: copies are independent.
struct DigestState {
  // `output_length` must be one that the algorithm has. `seed` starts MurmurHash3 and the four checksums.
  DigestState(DigestAlgorithm algorithm, std::size_t output_length, std::uint32_t seed = 0);

  static DigestState md5() { return {DigestAlgorithm::md5, 16}; }
  static DigestState sha256() { return {DigestAlgorithm::sha256, 32}; }
  static DigestState sha384() { return {DigestAlgorithm::sha512, 48}; }
  static DigestState sha512() { return {DigestAlgorithm::sha512, 64}; }

  DigestAlgorithm algorithm;
  DigestChain chaining;
  std::array<std::uint8_t, 144> block_buffer{};
  std::size_t block_size = 64;
  std::size_t buffered = 0;        // A full block waits here until it is known not to be the last.
  std::uint64_t total_length = 0;  // Without the buffered bytes.
  std::size_t output_length;
};

void digest_update(DigestState& state, ByteView bytes);

// `out` must be exactly `state.output_length` bytes long.
void digest_finish(DigestState state, MutableByteView out);

// The digest of what `state` has absorbed followed by `bytes`: `digest_of(DigestState::sha256(), bytes)`.
Bytes digest_of(DigestState state, ByteView bytes = {});

std::array<std::uint8_t, 16> md5_digest(ByteView bytes);

}  // namespace vexa::codecs
