// Colour and alpha values in [0, 1] as bytes.
#pragma once

#include <cstdint>

#include "pdf/color/device_color.h"

namespace vexa::pdf {

// The nearest byte, with halves rounded up. NaN gives 0.
constexpr std::uint8_t round_to_byte(double value) {
  if (value >= 255) return 255;
  if (!(value > 0)) return 0;
  const auto whole = static_cast<int>(value);
  return static_cast<std::uint8_t>(value - whole >= 0.5 ? whole + 1 : whole);
}

constexpr std::uint8_t to_byte(double value) { return round_to_byte(value * 255); }
constexpr Rgb8 to_rgb8(const Rgb& color) { return {to_byte(color[0]), to_byte(color[1]), to_byte(color[2])}; }

}  // namespace vexa::pdf
