// RIPEMD-128 and -160 (ISO/IEC 10118-3) and their extensions to 256 and 320 bits.
#include <algorithm>
#include <bit>

#include "codecs/digest/compress.h"

namespace vexa::codecs::digest {
namespace {

// The words A to E of one line. The four-round variants leave E alone.
using Line = std::array<std::uint32_t, 5>;
using WordOrder = std::array<std::uint8_t, 16>;

// Takes the order of the message words from one round to the next.
constexpr WordOrder rho = {7, 4, 13, 1, 10, 6, 15, 3, 12, 0, 9, 5, 2, 14, 11, 8};

// By round and message word.
constexpr std::uint8_t rotations[5][16] = {
    {11, 14, 15, 12, 5, 8, 7, 9, 11, 13, 14, 15, 6, 7, 9, 8},
    {12, 13, 11, 15, 6, 9, 9, 7, 12, 15, 11, 13, 7, 8, 7, 7},
    {13, 15, 14, 11, 7, 7, 6, 8, 13, 14, 13, 12, 5, 5, 6, 9},
    {14, 11, 12, 14, 8, 6, 5, 5, 15, 12, 15, 14, 9, 9, 8, 6},
    {15, 12, 13, 13, 9, 5, 8, 6, 14, 11, 12, 11, 8, 6, 5, 5},
};

constexpr std::uint32_t left_constants[5] = {0, 0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xA953FD4E};
constexpr std::uint32_t right_constants[4] = {0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0x7A6D76E9};

// Which word the lines of RIPEMD-320 exchange after each round.
constexpr std::size_t exchanged_word[5] = {1, 3, 0, 2, 4};

constexpr std::uint32_t mix(std::size_t function, std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  switch (function) {
    case 0: return x ^ y ^ z;
    case 1: return (x & y) | (~x & z);
    case 2: return (x | ~y) ^ z;
    case 3: return (x & z) | (y & ~z);
    default: return x ^ (y | ~z);
  }
}

}  // namespace

void compress_ripemd(DigestChain& chain, ByteView block, std::size_t word_count) {
  const bool lines_apart = word_count > 5;
  const std::size_t size = lines_apart ? word_count / 2 : word_count;  // Both words to a line and rounds.
  Line left{};
  Line right{};
  std::copy_n(chain.narrow.begin(), size, left.begin());
  std::copy_n(chain.narrow.begin() + (lines_apart ? size : 0), size, right.begin());

  WordOrder left_order;
  WordOrder right_order;
  for (std::uint8_t i = 0; i < 16; ++i) {
    left_order[i] = i;
    right_order[i] = (9 * i + 5) % 16;
  }

  for (std::size_t round = 0; round < size; ++round) {
    const auto run = [&](Line& line, WordOrder& order, std::size_t function, std::uint32_t constant) {
      for (std::uint8_t& word : order) {
        const auto [a, b, c, d, e] = line;
        const std::uint32_t sum = a + mix(function, b, c, d) + load_le<std::uint32_t>(&block[4 * word]);
        const std::uint32_t t = std::rotl(sum + constant, rotations[round][word]);
        line = size == 4 ? Line{d, t, b, c} : Line{e, t + e, b, std::rotl(c, 10), d};
        word = rho[word];
      }
    };
    run(left, left_order, round, left_constants[round]);
    run(right, right_order, size - 1 - round, round + 1 < size ? right_constants[round] : 0);
    const std::size_t exchanged = size == 4 ? round : exchanged_word[round];
    if (lines_apart) std::swap(left[exchanged], right[exchanged]);
  }

  const auto before = chain.narrow;
  for (std::size_t i = 0; i < size; ++i) {
    if (lines_apart) {
      chain.narrow[i] += left[i];
      chain.narrow[size + i] += right[i];
    } else {
      chain.narrow[i] = before[(i + 1) % size] + left[(i + 2) % size] + right[(i + 3) % size];
    }
  }
}

}  // namespace vexa::codecs::digest
