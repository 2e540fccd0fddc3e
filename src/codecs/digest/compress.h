// The block functions behind DigestState.
#pragma once

#include "codecs/digest.h"

namespace vexa::codecs::digest {

// The fractional parts of the square roots of the first eight primes, and of the next eight.
inline constexpr std::array<std::uint64_t, 8> sha512_initial = {
    0x6A09E667F3BCC908, 0xBB67AE8584CAA73B, 0x3C6EF372FE94F82B, 0xA54FF53A5F1D36F1,
    0x510E527FADE682D1, 0x9B05688C2B3E6C1F, 0x1F83D9ABFB41BD6B, 0x5BE0CD19137E2179};
inline constexpr std::array<std::uint64_t, 8> sha384_initial = {
    0xCBBB9D5DC1059ED8, 0x629A292A367CD507, 0x9159015A3070DD17, 0x152FECD8F70E5939,
    0x67332667FFC00B31, 0x8EB44A8768581511, 0xDB0C2E0D64F98FA7, 0x47B5481DBEFA4FA4};

// Each takes one whole block of its algorithm.
void compress_md5(DigestChain& chain, ByteView block);
void compress_ripemd(DigestChain& chain, ByteView block, std::size_t word_count);
void compress_sha1(DigestChain& chain, ByteView block);
void compress_sha256(DigestChain& chain, ByteView block);
void compress_sha512(DigestChain& chain, ByteView block);
void compress_sm3(DigestChain& chain, ByteView block);
void compress_sha3(DigestChain& chain, ByteView block);

// `count` is the length of the message up to the end of this block. MurmurHash3's final block may be short.
void compress_blake2b(DigestChain& chain, ByteView block, std::uint64_t count, bool final);
void compress_murmur3(DigestChain& chain, ByteView block, std::uint64_t count, bool final);

}  // namespace vexa::codecs::digest
