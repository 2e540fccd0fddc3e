/*
 * Turns one CMYK colour into an opaque RGB pixel by blending sixteen corner colours. A corner's
 * weight is the product of one share per ink, and the weights add up to 1. In fixed-point mode the
 * inks and the sums are first cut to steps of 1/65536.
 */
#include "pdf/images/cmyk_pixel.h"

#include <cmath>

#include "base/arithmetic.h"

namespace vexa::pdf {
namespace {

// Row 8c + 4m + 2y + k.
constexpr std::array<std::array<double, 3>, 16> corner_colors = {{
    {1.0, 1.0, 1.0},
    {0.1373, 0.1216, 0.1255},
    {1.0, 0.949, 0.0},
    {0.1098, 0.102, 0.0},
    {0.9255, 0.0, 0.549},
    {0.1412, 0.0, 0.0},
    {0.9294, 0.1098, 0.1412},
    {0.1333, 0.0, 0.0},
    {0.0, 0.6784, 0.9373},
    {0.0, 0.0588, 0.1412},
    {0.0, 0.651, 0.3137},
    {0.0, 0.0745, 0.0},
    {0.1804, 0.1922, 0.5725},
    {0.0, 0.0, 0.0078},
    {0.2118, 0.2119, 0.2235},
    {0.0, 0.0, 0.0},
}};

constexpr double fixed_one = 65536;

std::uint8_t to_byte(double channel, CmykRounding rounding) {
  if (rounding == CmykRounding::exact) return saturating_cast<std::uint8_t>(channel * 255);
  // Adding half of 65536 before the shift rounds to the nearest byte: 0.5 becomes 32768 and gives
  // 128. The largest product stays well within 32 bits.
  return static_cast<std::uint8_t>((saturating_cast<std::uint32_t>(channel * fixed_one) * 255 + 32768) >> 16);
}

}  // namespace

Pixel cmyk_to_rgb_interpolated(Cmyk inks, CmykRounding rounding) {
  if (rounding == CmykRounding::fixed_point) {
    for (double& ink : inks) ink = std::floor(ink * fixed_one) / fixed_one;
  }
  std::array<double, 3> sum{};
#pragma GCC unroll 16
  for (std::size_t corner = 0; corner < corner_colors.size(); ++corner) {
    const auto share = [&](std::size_t ink) {
      // Ink 0 is bit 8 of the row and ink 3 is bit 1, so row 10 weighs c * (1 - m) * y * (1 - k).
      return (corner & (8 >> ink)) != 0 ? inks[ink] : 1 - inks[ink];
    };
    const double weight = share(0) * share(1) * share(2) * share(3);
    for (std::size_t channel = 0; channel < sum.size(); ++channel)
      sum[channel] += weight * corner_colors[corner][channel];
  }
  return {to_byte(sum[0], rounding), to_byte(sum[1], rounding), to_byte(sum[2], rounding), opaque_alpha};
}

}  // namespace vexa::pdf
