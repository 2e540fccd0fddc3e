// MurmurHash3 in its 128-bit form for 64-bit machines.
#include <algorithm>
#include <bit>

#include "codecs/digest/compress.h"

namespace vexa::codecs::digest {
namespace {

constexpr std::uint64_t c1 = 0x87C37B91114253D5;
constexpr std::uint64_t c2 = 0x4CF5AD432745937F;

// Shifts bind tighter than `^`, so each line first folds the upper bits of h into the lower ones.
std::uint64_t avalanche(std::uint64_t h) {
  h = (h ^ h >> 33) * 0xFF51AFD7ED558CCD;
  h = (h ^ h >> 33) * 0xC4CEB9FE1A85EC53;
  return h ^ h >> 33;
}

}  // namespace

void compress_murmur3(DigestChain& chain, ByteView block, std::uint64_t count, bool final) {
  // A short or empty last block is filled up with zeros. A half that is all zeros leaves its h
  // unchanged, and the tail skips the steps under `is_body`.
  std::array<std::uint8_t, 16> padded{};
  std::ranges::copy(block, padded.begin());
  const bool is_body = block.size() == padded.size();
  std::uint64_t& h1 = chain.wide[0];
  std::uint64_t& h2 = chain.wide[1];

  h1 ^= std::rotl(load_le<std::uint64_t>(&padded[0]) * c1, 31) * c2;
  if (is_body) h1 = (std::rotl(h1, 27) + h2) * 5 + 0x52DCE729;
  h2 ^= std::rotl(load_le<std::uint64_t>(&padded[8]) * c2, 33) * c1;
  if (is_body) h2 = (std::rotl(h2, 31) + h1) * 5 + 0x38495AB5;
  if (!final) return;

  h1 = (h1 ^ count) + (h2 ^ count);
  // Must come before h1 goes through `avalanche`, as it needs the plain sum.
  h2 = avalanche((h2 ^ count) + h1);
  h1 = avalanche(h1) + h2;
  h2 += h1;
}

}  // namespace vexa::codecs::digest
