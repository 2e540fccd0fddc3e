// Blocks of 8 x 8 coefficients.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vexa::codecs::jpeg {

inline constexpr std::size_t block_side = 8;
inline constexpr std::size_t block_size = 64;

// Both in zig-zag order.
using CoefficientBlock = std::array<std::int32_t, block_size>;
using QuantTable = std::array<std::uint16_t, block_size>;

// The position, row by row, of each zig-zag index (T.81, Figure A.6).
inline constexpr auto natural_position = [] {
  std::array<std::uint8_t, block_size> positions{};
  std::size_t index = 0;
  for (std::size_t diagonal = 0; diagonal < 2 * block_side - 1; ++diagonal) {
    for (std::size_t step = 0; step <= diagonal; ++step) {
      const std::size_t row = diagonal % 2 == 1 ? step : diagonal - step;
      const std::size_t column = diagonal - row;
      if (row < block_side && column < block_side) positions[index++] = row * block_side + column;
    }
  }
  return positions;
}();

}  // namespace vexa::codecs::jpeg
