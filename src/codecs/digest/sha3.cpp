// Keccak-f[1600], FIPS 202, 3.2. Lane (x, y) is word x + 5y.
#include <bit>
#include <utility>

#include "codecs/digest/compress.h"

namespace vexa::codecs::digest {
namespace {

using Lanes = std::array<std::uint64_t, 25>;

constexpr auto round_constants = [] {
  std::array<std::uint64_t, 24> constants{};
  unsigned feedback = 1;
  for (std::uint64_t& constant : constants) {
    // Each round takes seven bits from a shift register and puts bit j at position 2^j - 1, so at
    // 0, 1, 3, 7, 15, 31 and 63. The register starts 1, 2, 4 and so on to 64, which makes the
    // first constant 1.
    for (unsigned j = 0; j < 7; ++j) {
      constant |= std::uint64_t{feedback & 1} << ((1U << j) - 1);
      feedback = feedback << 1 ^ (feedback & 0x80 ? 0x171 : 0);
    }
  }
  return constants;
}();

void theta(Lanes& lanes) {
  std::array<std::uint64_t, 5> parity{};
  for (std::size_t i = 0; i < lanes.size(); ++i) parity[i % 5] ^= lanes[i];
  for (std::size_t i = 0; i < lanes.size(); ++i)
    lanes[i] ^= parity[(i + 4) % 5] ^ std::rotl(parity[(i + 1) % 5], 1);
}

void rho_and_pi(Lanes& lanes) {
  std::uint64_t moving = lanes[1];
  for (int t = 0, x = 1, y = 0; t < 24; ++t) {
    // (x, y) becomes (y, 2x + 3y), so lane 1 goes first to (0, 2), lane 10, rotated by 1. Lane 0
    // stays where it is.
    x = std::exchange(y, (2 * x + 3 * y) % 5);
    moving = std::exchange(lanes[x + 5 * y], std::rotl(moving, (t + 1) * (t + 2) / 2));
  }
}

void chi(Lanes& lanes) {
  // Each lane needs the old values of its two right-hand neighbours, and the last two of a row
  // wrap round to lanes already changed.
  const Lanes before = lanes;
  for (std::size_t i = 0; i < lanes.size(); ++i) {
    const std::size_t row = i - i % 5;
    lanes[i] ^= ~before[row + (i + 1) % 5] & before[row + (i + 2) % 5];
  }
}

}  // namespace

void compress_sha3(DigestChain& chain, ByteView block) {
  Lanes& lanes = chain.wide;
  // A block of 136 bytes goes into lanes 0 to 16. It may hold at most 200 bytes.
  for (std::size_t i = 0; i < block.size() / 8; ++i) lanes[i] ^= load_le<std::uint64_t>(&block[8 * i]);
  for (const std::uint64_t constant : round_constants) {
    theta(lanes);
    rho_and_pi(lanes);
    chi(lanes);
    lanes[0] ^= constant;
  }
}

}  // namespace vexa::codecs::digest
