// Colour and alpha values in [0, 1] as bytes.
#pragma once

#include <cstdint>

#include "base/arithmetic.h"
#include "pdf/color/device_color.h"

namespace vexa::pdf {

constexpr std::uint8_t to_byte(double value) { return round_to_byte(value * 255); }
constexpr Rgb8 to_rgb8(const Rgb& color) { return {to_byte(color[0]), to_byte(color[1]), to_byte(color[2])}; }

}  // namespace vexa::pdf
