#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vexa::pdf {

inline constexpr std::size_t bytes_per_pixel = 4;
inline constexpr std::uint8_t opaque_alpha = 255;

// R, G, B and alpha.
using Pixel = std::array<std::uint8_t, bytes_per_pixel>;

constexpr Pixel gray_pixel(std::uint8_t gray) { return {gray, gray, gray, opaque_alpha}; }

}  // namespace vexa::pdf
