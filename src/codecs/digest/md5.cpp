// RFC 1321, 3.4.
#include <bit>

#include "codecs/digest/compress.h"

namespace vexa::codecs::digest {
namespace {

// Entry i is the whole part of 2^32 times |sin(i + 1)|, with the angle in radians.
constexpr std::uint32_t sines[64] = {
    0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613, 0xFD469501,
    0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821,
    0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
    0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED, 0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A,
    0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70,
    0x289B7EC6, 0xEAA127FA, 0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
    0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
    0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391};
// By round and by step modulo 4.
constexpr int rotations[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// Step i takes the message word (word_stride * i + word_start) mod 16 of its round.
constexpr std::size_t word_stride[4] = {1, 5, 3, 7};
// The step need not be counted anew in each round, since 16 times any stride is 0 modulo 16. Step
// 17, the second of round 1, takes word (5 * 17 + 1) mod 16 = 6.
constexpr std::size_t word_start[4] = {0, 1, 5, 0};

// Round 0 lets the bits of b choose between c and d; round 1 lets those of d choose between b and
// c.
constexpr std::uint32_t mix(std::size_t round, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  switch (round) {
    case 0: return (b & c) | (~b & d);
    case 1: return (b & d) | (c & ~d);
    case 2: return b ^ c ^ d;
    default: return c ^ (b | ~d);
  }
}

}  // namespace

void compress_md5(DigestChain& chain, ByteView block) {
  std::array<std::uint32_t, 4> words = {chain.narrow[0], chain.narrow[1], chain.narrow[2], chain.narrow[3]};
#pragma GCC unroll 64
  for (std::size_t i = 0; i < 64; ++i) {
    // These are copies, so the assignment to `words` below can use all four old values.
    const auto [a, b, c, d] = words;
    const std::size_t round = i / 16;
    const auto input = load_le<std::uint32_t>(&block[(word_stride[round] * i + word_start[round]) % 16 * 4]);
    words = {d, b + std::rotl(a + mix(round, b, c, d) + input + sines[i], rotations[round][i % 4]), b, c};
  }
  // Adds the result to the chain from before the block, which the steps left untouched.
  for (std::size_t i = 0; i < words.size(); ++i) chain.narrow[i] += words[i];
}

}  // namespace vexa::codecs::digest
