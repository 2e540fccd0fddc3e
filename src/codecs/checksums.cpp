/*
 * Computes two checksums that can be continued from an earlier result. The CRC-32 takes 16 bytes a
 * step through tables built at compile time, then the rest one by one. The Adler-32 hands whole
 * rounds of 16 bytes to AdlerSums and adds the leftover bytes singly, in 64-bit sums, so that the
 * modulus can wait until the end.
 */
#include "codecs/checksums.h"

#include <algorithm>
#include <array>

namespace vexa::codecs {
namespace {

constexpr std::size_t crc_stride = 16;

// Table k gives the CRC of a byte that is followed by k zero bytes.
constexpr auto crc_tables = [] {
  std::array<std::array<std::uint32_t, 256>, crc_stride> tables{};
  for (std::uint32_t byte = 0; byte < 256; ++byte) {
    std::uint32_t value = byte;
    // `value` carries over from one table to the next, which appends one more zero byte each time.
    for (auto& table : tables) {
      for (int bit = 0; bit < 8; ++bit) value = value >> 1 ^ (value & 1 ? 0xEDB88320 : 0);
      table[byte] = value;
    }
  }
  return tables;
}();

constexpr std::uint32_t adler_modulus = 65521;

// Adler-32 is summed in independent lanes, which the compiler turns into vector additions.
constexpr std::size_t adler_lanes = 16;
constexpr std::size_t adler_rounds = 4096;  // 255 * n * (n + 1) / 2 must fit 32 bits.

struct AdlerSums {
  std::uint64_t a;
  std::uint64_t b;

  void add_rounds(const std::uint8_t* bytes, std::size_t rounds) {
    std::array<std::uint32_t, adler_lanes> lane_a{};
    std::array<std::uint32_t, adler_lanes> lane_b{};
    for (std::size_t round = 0; round < rounds; ++round, bytes += adler_lanes) {
      for (std::size_t lane = 0; lane < adler_lanes; ++lane) {
        lane_a[lane] += bytes[lane];
        lane_b[lane] += lane_a[lane];
      }
    }
    // The `a` from before these rounds enters `b` once for each byte.
    b += a * rounds * adler_lanes;
    for (std::size_t lane = 0; lane < adler_lanes; ++lane) {
      a += lane_a[lane];
      // A byte in round r and lane l belongs in `b` 16 * (rounds - r) - l times; `lane_b` has
      // counted it rounds - r times.
      b += std::uint64_t{lane_b[lane]} * adler_lanes - std::uint64_t{lane_a[lane]} * lane;
    }
    a %= adler_modulus;
    b %= adler_modulus;
  }
};

}  // namespace

std::uint32_t crc32_ieee(ByteView bytes, std::uint32_t previous) {
  // Undoes the inversion that ended the previous call.
  std::uint32_t value = ~previous;
  for (; bytes.size() >= crc_stride; bytes = bytes.subspan(crc_stride)) {
    const std::uint32_t first = value ^ load_le<std::uint32_t>(bytes.data());
    std::uint32_t rest = 0;
#pragma GCC unroll 12
    // Byte i has 15 - i bytes after it in the stride, which picks its table.
    for (std::size_t i = 4; i < crc_stride; ++i) rest ^= crc_tables[crc_stride - 1 - i][bytes[i]];
    value = rest ^
            (crc_tables[crc_stride - 1][first & 0xFF] ^ crc_tables[crc_stride - 2][first >> 8 & 0xFF]) ^
            (crc_tables[crc_stride - 3][first >> 16 & 0xFF] ^ crc_tables[crc_stride - 4][first >> 24]);
  }
  for (const std::uint8_t byte : bytes) value = value >> 8 ^ crc_tables[0][(value ^ byte) & 0xFF];
  return ~value;
}

std::uint32_t adler32_update(ByteView bytes, std::uint32_t previous) {
  AdlerSums sums{previous & 0xFFFF, previous >> 16};
  while (bytes.size() >= adler_lanes) {
    const std::size_t rounds = std::min(bytes.size() / adler_lanes, adler_rounds);
    sums.add_rounds(bytes.data(), rounds);
    bytes = bytes.subspan(rounds * adler_lanes);
  }
  for (const std::uint8_t byte : bytes) {
    sums.a += byte;
    sums.b += sums.a;
  }
  return static_cast<std::uint32_t>(sums.b % adler_modulus << 16 | sums.a % adler_modulus);
}

}  // namespace vexa::codecs
