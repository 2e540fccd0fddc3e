// Small pieces that all segment types share.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>

namespace vexa::codecs::jbig2 {

// A decoded number, or nothing for the out-of-band value.
using IntegerResult = std::optional<std::int32_t>;

// The `count` bits of a flags field from bit `first` up.
constexpr unsigned flag_bits(unsigned flags, unsigned first, unsigned count) {
  return flags >> first & ((1U << count) - 1);
}
constexpr bool flag_bit(unsigned flags, unsigned bit) { return flag_bits(flags, bit, 1) != 0; }

// How many bits tell `count` things apart.
constexpr unsigned index_bits(std::uint64_t count) { return count < 2 ? 0 : std::bit_width(count - 1); }

}  // namespace vexa::codecs::jbig2
