// Huffman codes as DEFLATE has them (RFC 1951, 3.2.2).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace vexa::codecs::deflate {

inline constexpr std::uint16_t end_of_block = 256;
inline constexpr std::uint16_t first_length_symbol = 257;
inline constexpr std::uint16_t max_match_symbol = 285;

// The code-length alphabet, RFC 1951, 3.2.7.
inline constexpr std::uint16_t repeat_previous = 16;
inline constexpr std::uint16_t few_zeros = 17;
inline constexpr std::uint16_t many_zeros = 18;
inline constexpr std::array<std::uint8_t, 19> length_code_order = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                                   11, 4,  12, 3, 13, 2, 14, 1, 15};

struct Code {
  std::uint16_t bits = 0;  // Reversed, ready to be sent least significant bit first.
  std::uint8_t length = 0;
};

// By symbol.
using CodeTable = std::vector<Code>;

// Gives every symbol that has a length its canonical code.
void assign_codes(CodeTable& table);

// The codes of blocks of type 1 (RFC 1951, 3.2.6).
struct FixedCodes {
  CodeTable literals;
  CodeTable distances;
};
const FixedCodes& fixed_codes();

// A complete code of at least two symbols. The table ends with the highest symbol that has a code.
CodeTable build_limited_code_lengths(std::span<const std::uint32_t> frequencies, unsigned max_length);

}  // namespace vexa::codecs::deflate
