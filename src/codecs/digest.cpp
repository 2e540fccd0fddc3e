/*
 * Turns input that arrives in pieces into a digest or checksum. The constructor sets the starting
 * words and the block size, on which all later steps rely. `digest_update` cuts the input into
 * blocks and sends them through `digest_compress`, which hands each to its algorithm's block
 * function or runs a checksum over it; what is left over waits in the buffer. `digest_finish`
 * works on its own copy of the state, so the caller can go on absorbing afterwards. It completes
 * the last block as the algorithm demands and writes the chaining words out as bytes.
 */
#include "codecs/digest.h"

#include <algorithm>
#include <bit>
#include <cassert>

#include "codecs/checksums.h"
#include "codecs/digest/compress.h"

namespace vexa::codecs {
namespace {

using enum DigestAlgorithm;

// MD5, SHA-1 and RIPEMD all start from these; the second five begin the right line of the long RIPEMDs.
constexpr std::array<std::uint32_t, 10> md_initial = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476,
                                                      0xC3D2E1F0, 0x76543210, 0xFEDCBA98, 0x89ABCDEF,
                                                      0x01234567, 0x3C2D1E0F};
constexpr std::array<std::uint32_t, 10> sm3_initial = {0x7380166F, 0x4914B2B9, 0x172442D7, 0xDA8A0600,
                                                       0xA96F30BC, 0x163138AA, 0xE38DEE4D, 0xB0FB0E4E};

// Entry b is what remains of b after its eight bits have passed through the register. For b = 1,
// seven shifts give 0x80000000, and the eighth drops that bit and leaves 0x04C11DB7.
constexpr auto crc32_msb_table = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t byte = 0; byte < table.size(); ++byte) {
    table[byte] = byte << 24;
    for (int bit = 0; bit < 8; ++bit) table[byte] = table[byte] << 1 ^ (table[byte] >> 31 ? 0x04C11DB7 : 0);
  }
  return table;
}();

// `count` is the message length up to the end of `block`; only MurmurHash3 and BLAKE2b read it and
// `final`.
void digest_compress(DigestState& state, ByteView block, std::uint64_t count, bool final) {
  DigestChain& chain = state.chaining;
  std::uint32_t& value = chain.narrow[0];
  switch (state.algorithm) {
    case md5: return digest::compress_md5(chain, block);
    case ripemd: return digest::compress_ripemd(chain, block, state.output_length / 4);
    case murmur3: return digest::compress_murmur3(chain, block, count, final);
    case sha1: return digest::compress_sha1(chain, block);
    case sha256: return digest::compress_sha256(chain, block);
    case sha512: return digest::compress_sha512(chain, block);
    case sm3: return digest::compress_sm3(chain, block);
    case blake2b: return digest::compress_blake2b(chain, block, count, final);
    case sha3: return digest::compress_sha3(chain, block);
    case crc32_msb:
      for (const std::uint8_t byte : block) value = value << 8 ^ crc32_msb_table[value >> 24 ^ byte];
      return;
    // The complements convert between the bare value kept in the state and the inverted form that
    // `crc32_ieee` works with.
    case crc32_reflected: value = ~crc32_ieee(block, ~value); return;
    case bsd_sum:
      // The cast makes the rotation wrap at 16 bits, so that 1 becomes 0x8000, and the mask drops
      // the carry of the addition.
      for (const std::uint8_t byte : block)
        value = (std::rotr(static_cast<std::uint16_t>(value), 1) + byte) & 0xFFFF;
      return;
    case sysv_sum:
      for (const std::uint8_t byte : block) value += byte;
      return;
  }
}

// Decides the byte order of both the length field and the output.
bool is_big_endian(DigestAlgorithm algorithm) {
  return algorithm != md5 && algorithm != ripemd && algorithm != murmur3 && algorithm != blake2b &&
         algorithm != sha3;
}

bool has_wide_words(DigestAlgorithm algorithm) {
  return algorithm == murmur3 || algorithm == sha512 || algorithm == blake2b || algorithm == sha3;
}

// Ends the message with a 1 bit and then SHA-3's closing bit or the others' length field.
void pad_and_compress(DigestState& state, MutableByteView block, std::uint64_t length) {
  // Clears the block afterwards, so that whatever padding comes next lands on zeros.
  const auto flush = [&] {
    digest_compress(state, block, length, false);
    std::ranges::fill(block, 0);
  };
  // `digest_update` may leave a full block waiting. It has to go first, and the padding then
  // starts at 0 in a fresh block.
  if (state.buffered == block.size()) flush();
  const std::size_t end = state.buffered % block.size();
  if (state.algorithm == sha3) {
    block[end] = 0x06;
    // Or-ed in, because with one free byte both marks share it and make 0x86.
    block.back() |= 0x80;
    return flush();
  }
  block[end] = 0x80;
  // The length field takes the last eighth of the block. With 64 bytes, a marker at 55 still
  // leaves room for it at 56 to 63, but one at 56 pushes it into another block.
  if (end >= block.size() - block.size() / 8) flush();
  // SHA-512 has a 128-bit length in bits; these are the three bits that `length << 3` loses.
  if (state.algorithm == sha512) store_be<std::uint64_t>(block.last(16).data(), length >> 61);
  const auto store = is_big_endian(state.algorithm) ? store_be<std::uint64_t> : store_le<std::uint64_t>;
  store(block.last(8).data(), length << 3);
  flush();
}

// Shorter variants simply stop early, even in the middle of a word. For SHA-256, byte 5 comes from
// word 1 at place 2, that is, shifted down by 16.
void write_chain(const DigestState& state, MutableByteView out) {
  const bool wide = has_wide_words(state.algorithm);
  const std::size_t word_size = wide ? 8 : 4;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::uint64_t word = wide ? state.chaining.wide[i / 8] : state.chaining.narrow[i / 4];
    const std::size_t place = is_big_endian(state.algorithm) ? word_size - 1 - i % word_size : i % word_size;
    out[i] = static_cast<std::uint8_t>(word >> 8 * place);
  }
}

}  // namespace

DigestState::DigestState(DigestAlgorithm algorithm, std::size_t output_length, std::uint32_t seed)
    : algorithm(algorithm), output_length(output_length) {
  auto& [narrow, wide] = chaining;
  switch (algorithm) {
    case DigestAlgorithm::md5:
    case sha1:
    case ripemd:
      narrow = md_initial;
      // Only RIPEMD-256 gets here with 32 bytes. Its lines have four words, so the right one
      // starts at word 4 and not at 5.
      if (output_length == 32) std::copy_n(md_initial.begin() + 5, 4, narrow.begin() + 4);
      break;
    case murmur3:
      wide[0] = wide[1] = seed;
      block_size = 16;
      break;
    case DigestAlgorithm::sha256:
      for (std::size_t i = 0; i < 8; ++i) {
        // SHA-224 keeps the lower halves of the SHA-384 words, cut by the assignment:
        // 0xCBBB9D5DC1059ED8 gives 0xC1059ED8.
        narrow[i] = output_length == 28 ? digest::sha384_initial[i] : digest::sha512_initial[i] >> 32;
      }
      break;
    case DigestAlgorithm::sha512:
      std::ranges::copy(output_length == 48 ? digest::sha384_initial : digest::sha512_initial, wide.begin());
      block_size = 128;
      break;
    case sm3: narrow = sm3_initial; break;
    case blake2b:
      std::ranges::copy(digest::sha512_initial, wide.begin());
      wide[0] ^= 0x01010000 | output_length;  // The parameter block: fan-out 1, depth 1, no key.
      block_size = 128;
      break;
    // The 200 bytes of state less twice the output: 136 for 32 bytes, and at most 144, for 28,
    // which is what `block_buffer` can hold.
    case sha3: block_size = sizeof(wide) - 2 * output_length; break;
    case crc32_msb:
    case crc32_reflected:
    case bsd_sum:
    case sysv_sum: narrow[0] = seed; break;
  }
  assert(block_size <= block_buffer.size());
}

void digest_update(DigestState& state, ByteView bytes) {
  const std::size_t size = state.block_size;
  const auto compress = [&](ByteView block) {
    // The total grows before the call, since the count must include the block being compressed.
    digest_compress(state, block, state.total_length += size, false);
  };
  if (state.buffered > 0) {
    const std::size_t count = std::min(size - state.buffered, bytes.size());
    std::copy_n(bytes.begin(), count, state.block_buffer.begin() + state.buffered);
    state.buffered += count;
    bytes = bytes.subspan(count);
    // Even if the buffer is now full it stays, as it may prove to be the last block.
    if (bytes.empty()) return;
    compress(ByteView(state.block_buffer).first(size));
  }
  // Not `>=`: of 128 bytes in blocks of 64, the second block is held back for `digest_finish`.
  for (; bytes.size() > size; bytes = bytes.subspan(size)) compress(bytes.first(size));
  std::ranges::copy(bytes, state.block_buffer.begin());
  state.buffered = bytes.size();
}

void digest_finish(DigestState state, MutableByteView out) {
  assert(out.size() == state.output_length);
  const std::uint64_t length = state.total_length + state.buffered;
  const MutableByteView block = MutableByteView(state.block_buffer).first(state.block_size);
  // Bytes of an earlier block may still lie here, and the padding relies on zeros.
  std::ranges::fill(block.subspan(state.buffered), 0);
  switch (state.algorithm) {
    case murmur3:
    case crc32_msb:
    case crc32_reflected:
    case bsd_sum:
    case sysv_sum: digest_compress(state, block.first(state.buffered), length, true); break;
    // BLAKE2b takes the whole zero-filled block, even for an empty message, while `length` counts
    // only the real bytes.
    case blake2b: digest_compress(state, block, length, true); break;
    default: pad_and_compress(state, block, length);
  }
  write_chain(state, out);
}

Bytes digest_of(DigestState state, ByteView bytes) {
  digest_update(state, bytes);
  Bytes out(state.output_length);
  digest_finish(state, out);
  return out;
}

std::array<std::uint8_t, 16> md5_digest(ByteView bytes) {
  DigestState state = DigestState::md5();
  digest_update(state, bytes);
  std::array<std::uint8_t, 16> out;
  digest_finish(state, out);
  return out;
}

}  // namespace vexa::codecs
