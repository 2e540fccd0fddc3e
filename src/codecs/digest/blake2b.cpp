// RFC 7693, 3.
#include <algorithm>
#include <bit>

#include "codecs/digest/compress.h"

namespace vexa::codecs::digest {
namespace {

// Row r gives the order of the message words in round r; rounds 10 and 11 use rows 0 and 1 again.
constexpr std::uint8_t message_order[10][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
    {11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4},
    {7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8},
    {9, 0, 5, 7, 2, 4, 10, 15, 14, 1, 11, 12, 6, 8, 3, 13},
    {2, 12, 6, 10, 0, 11, 8, 3, 4, 13, 7, 5, 15, 14, 1, 9},
    {12, 5, 1, 15, 14, 13, 4, 10, 0, 7, 6, 3, 9, 2, 8, 11},
    {13, 11, 7, 14, 12, 1, 3, 9, 5, 0, 15, 4, 8, 6, 2, 10},
    {6, 15, 14, 9, 11, 3, 0, 8, 12, 2, 13, 7, 1, 4, 10, 5},
    {10, 2, 8, 4, 7, 6, 1, 5, 15, 11, 9, 14, 3, 12, 13, 0},
};

using WorkVector = std::array<std::uint64_t, 16>;

// The function G on the 4 x 4 work vector: steps 0 to 3 mix its columns, steps 4 to 7 its diagonals.
void mix(WorkVector& v, std::size_t step, std::uint64_t x, std::uint64_t y) {
  // From step 4 on, each row moves one column further than the row above. Step 5 thus takes v[1],
  // v[6], v[11] and v[12].
  const auto in_row = [&](std::size_t row) -> std::uint64_t& {
    return v[4 * row + (step + step / 4 * row) % 4];
  };
  // G is this half run twice, with another message word and other rotations. Each line uses the
  // result of the one before, so their order matters.
  const auto half = [&](std::uint64_t input, int first_rotation, int second_rotation) {
    in_row(0) += in_row(1) + input;
    in_row(3) = std::rotr(in_row(3) ^ in_row(0), first_rotation);
    in_row(2) += in_row(3);
    in_row(1) = std::rotr(in_row(1) ^ in_row(2), second_rotation);
  };
  half(x, 32, 24);
  half(y, 16, 63);
}

}  // namespace

void compress_blake2b(DigestChain& chain, ByteView block, std::uint64_t count, bool final) {
  WorkVector v;
  // `copy_n` returns the position after the eighth word, so the constants fill v[8] to v[15].
  std::ranges::copy(sha512_initial, std::copy_n(chain.wide.begin(), 8, v.begin()));
  // The counter has 128 bits, but `count` fills only the lower word, so v[13] stays as it is.
  v[12] ^= count;
  if (final) v[14] = ~v[14];
  for (std::size_t round = 0; round < 12; ++round) {
    const auto word = [&](std::size_t i) {
      return load_le<std::uint64_t>(&block[8 * message_order[round % 10][i]]);
    };
    for (std::size_t step = 0; step < 8; ++step) mix(v, step, word(2 * step), word(2 * step + 1));
  }
  // The chain still holds its old words here, and both halves of the work vector are folded into
  // them.
  for (std::size_t i = 0; i < 8; ++i) chain.wide[i] ^= v[i] ^ v[i + 8];
}

}  // namespace vexa::codecs::digest
