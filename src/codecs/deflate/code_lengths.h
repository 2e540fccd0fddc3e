// Huffman codes as DEFLATE has them (RFC 1951, 3.2.2).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vexa::codecs::deflate {

struct Code {
  std::uint16_t bits = 0;  // Reversed, ready to be sent least significant bit first.
  std::uint8_t length = 0;
};

// By symbol.
using CodeTable = std::vector<Code>;

// Gives every symbol that has a length its canonical code.
void assign_codes(CodeTable& table);

// A complete code of at least two symbols. The table ends with the highest symbol that has a code.
CodeTable build_limited_code_lengths(std::span<const std::uint32_t> frequencies, unsigned max_length);

}  // namespace vexa::codecs::deflate
