/*
 * Expands AES keys and runs cipher block chaining over data in place. Both substitution boxes are
 * computed at compile time, and a block is held as four column words, so that mixing can treat the
 * four bytes of a column at once. aes_expand_key comes first; encryption then uses its round keys
 * from front to back, and decryption from back to front with the inverse steps.
 */
#include "codecs/aes.h"

#include <algorithm>
#include <bit>
#include <cassert>

namespace vexa::codecs {
namespace {

using SubstitutionBox = std::array<std::uint8_t, 256>;

// One word for each column, with row 0 in its low byte.
using State = std::array<std::uint32_t, 4>;

// Multiplies each of four bytes by x in GF(2^8).
constexpr std::uint32_t times_x(std::uint32_t bytes) {
  // The mask keeps a top bit from spilling into the next byte. Each byte that had one is reduced
  // with 0x1B instead: 0x57 gives 0xAE, and 0x80 gives 0x1B.
  return (bytes & 0x7F7F7F7F) << 1 ^ (bytes >> 7 & 0x01010101) * 0x1B;
}

// FIPS 197, 5.1.1: the multiplicative inverse, found among the powers of x + 1, then an affine map.
constexpr SubstitutionBox forward_box = [] {
  std::array<std::uint8_t, 255> powers{1};
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] ^ times_x(powers[i - 1]);
  // Zero is no power and has no inverse, so its entry is set here.
  SubstitutionBox box{0x63};
  for (std::size_t i = 0; i < powers.size(); ++i) {
    // The powers repeat after 255 steps, so the inverse of power i is power 255 - i. The modulus
    // makes 1, at i = 0, its own inverse.
    const std::uint8_t inverse = powers[(powers.size() - i) % powers.size()];
    box[powers[i]] = 0x63;
    // For the byte 1 the rotations give 01, 02, 04, 08 and 10, together 1F, and 1F ^ 63 makes the
    // entry 7C.
    for (int shift = 0; shift <= 4; ++shift) box[powers[i]] ^= std::rotl(inverse, shift);
  }
  return box;
}();

constexpr SubstitutionBox inverse_box = [] {
  SubstitutionBox box{};
  for (std::size_t i = 0; i < box.size(); ++i) box[forward_box[i]] = static_cast<std::uint8_t>(i);
  return box;
}();

State load_state(const std::uint8_t* bytes) {
  return {load_le<std::uint32_t>(bytes), load_le<std::uint32_t>(bytes + 4), load_le<std::uint32_t>(bytes + 8),
          load_le<std::uint32_t>(bytes + 12)};
}

void store_state(std::uint8_t* bytes, const State& state) {
  for (std::size_t column = 0; column < 4; ++column)
    store_le<std::uint32_t>(bytes + 4 * column, state[column]);
}

State combine(const State& state, const AesBlock& block) {
  const State other = load_state(block.data());
  return {state[0] ^ other[0], state[1] ^ other[1], state[2] ^ other[2], state[3] ^ other[3]};
}

// Substitutes every byte and moves row r left by r * Step columns.
template <std::size_t Step>
State substitute_and_shift(const State& state, const SubstitutionBox& box) {
  State result{};
#pragma GCC unroll 16
  for (std::size_t i = 0; i < aes_block_size; ++i) {
    const std::size_t column = i / 4;
    const std::size_t row = i % 4;
    // Each byte is fetched from the column it moves out of: with Step 1, row 2 of column 3 comes
    // from column 1. Step 3 is one column back modulo 4 and so undoes Step 1; Step 0 moves
    // nothing.
    result[column] |= std::uint32_t{box[state[(column + row * Step) % 4] >> 8 * row & 0xFF]} << 8 * row;
  }
  return result;
}

State mix_columns(State state) {
  for (std::uint32_t& column : state) {
    const std::uint32_t next = std::rotr(column, 8);
    // `next` holds the following row's byte in each place, so row r becomes 2a(r) + 3a(r+1) +
    // a(r+2) + a(r+3), where adding is XOR.
    column = times_x(column ^ next) ^ next ^ std::rotr(column ^ next, 16);
  }
  return state;
}

// The inverse matrix is the forward one times that of the polynomial 4x^2 + 5.
State unmix_columns(State state) {
  for (std::uint32_t& column : state) column ^= times_x(times_x(column ^ std::rotr(column, 16)));
  return mix_columns(state);
}

std::uint32_t substitute_word(std::uint32_t word) { return substitute_and_shift<0>({word}, forward_box)[0]; }

}  // namespace

AesKeySchedule::~AesKeySchedule() {
  for (AesBlock& key : round_keys_) {
    for (volatile std::uint8_t& byte : key) byte = 0;  // Volatile, or the stores would be dropped as dead.
  }
}

Result<AesKeySchedule> aes_expand_key(ByteView key) {
  if (key.size() != 16 && key.size() != 24 && key.size() != 32) return fail("invalid AES key length");
  const std::size_t key_words = key.size() / 4;
  AesKeySchedule schedule;
  // Keys of 16, 24 and 32 bytes give 11, 13 and 15 round keys, and the last of these fills
  // round_keys_.
  schedule.count_ = key_words + 7;
  const auto word_at = [&](std::size_t i) { return &schedule.round_keys_[i / 4][i % 4 * 4]; };

  for (std::size_t i = 0; i < key_words; ++i) std::copy_n(&key[4 * i], 4, word_at(i));
  std::uint32_t round_constant = 1;
  // Each further word is the one key_words back, XORed with its predecessor, which is altered
  // first at certain places. The round keys are thus one run of words, whatever the key length.
  for (std::size_t i = key_words; i < 4 * schedule.count_; ++i) {
    auto word = load_le<std::uint32_t>(word_at(i - 1));
    if (i % key_words == 0) {
      // As the first byte is the low one, rotating right by 8 moves the second byte to the front,
      // and the constant meets the first byte only.
      word = substitute_word(std::rotr(word, 8)) ^ round_constant;
      round_constant = times_x(round_constant);
    } else if (key_words == 8 && i % key_words == 4) {
      word = substitute_word(word);
    }
    store_le<std::uint32_t>(word_at(i), word ^ load_le<std::uint32_t>(word_at(i - key_words)));
  }
  return schedule;
}

void aes_decrypt_blocks(const AesKeySchedule& schedule, MutableByteView data, AesBlock& chain) {
  assert(data.size() % aes_block_size == 0);
  const auto keys = schedule.round_keys();
  for (; data.size() >= aes_block_size; data = data.subspan(aes_block_size)) {
    // Kept because the block is overwritten below, and the next one is chained to its ciphertext.
    const State ciphertext = load_state(data.data());
    State state = combine(ciphertext, keys.back());
    // The last key is already used, so with 11 keys this runs from 9 down to 0.
    for (std::size_t round = keys.size() - 1; round-- > 0;) {
      state = combine(substitute_and_shift<3>(state, inverse_box), keys[round]);
      // Encryption adds key 0 before any mixing, so there is none to undo after it.
      if (round > 0) state = unmix_columns(state);
    }
    store_state(data.data(), combine(state, chain));
    store_state(chain.data(), ciphertext);
  }
}

void aes_encrypt_blocks(const AesKeySchedule& schedule, MutableByteView data, AesBlock& chain) {
  assert(data.size() % aes_block_size == 0);
  const auto keys = schedule.round_keys();
  for (; data.size() >= aes_block_size; data = data.subspan(aes_block_size)) {
    State state = combine(combine(load_state(data.data()), chain), keys.front());
    for (std::size_t round = 1; round < keys.size(); ++round) {
      state = substitute_and_shift<1>(state, forward_box);
      // The last round has no mixing, which is why decryption can start with the inverse box
      // straight after its first key.
      state = combine(round + 1 < keys.size() ? mix_columns(state) : state, keys[round]);
    }
    store_state(data.data(), state);
    store_state(chain.data(), state);
  }
}

}  // namespace vexa::codecs
