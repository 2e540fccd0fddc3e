// Pixels with straight alpha, and the integer arithmetic on them.
#pragma once

#include <cstdint>
#include <span>

#include "pdf/color/device_color.h"

namespace vexa::pdf {

struct Pixel {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 0;

  bool operator==(const Pixel&) const = default;
};

// Four bytes without padding, so that a pixel can be copied to and from a 32-bit word, as
// pixel.cpp does.
static_assert(sizeof(Pixel) == 4 && alignof(Pixel) == 1);

constexpr Pixel make_pixel(const Rgb8& color, std::uint8_t alpha = 255) {
  return {color[0], color[1], color[2], alpha};
}

constexpr Rgb color_of(Pixel pixel) { return {pixel.red / 255.0, pixel.green / 255.0, pixel.blue / 255.0}; }

// Divides the product of two bytes by 255.
constexpr std::uint8_t div255(std::uint32_t product) {
  // Adding a 256th of the product makes up for shifting by 8 instead of dividing by 255, and 128
  // rounds: 12800 + 50 + 128 = 12978, which gives 50.
  return static_cast<std::uint8_t>((product + (product >> 8) + 128) >> 8);
}

constexpr Pixel flattened_onto_white(Pixel pixel) {
  if (pixel.alpha == 255) return pixel;
  if (pixel.alpha == 0) return {255, 255, 255, 255};
  const auto mix = [alpha = pixel.alpha](std::uint8_t value) {
    // The weights add up to 255, so the sum is at most 255 * 255. With alpha 128, a value of 0
    // becomes 127.
    return div255(value * alpha + (255 - alpha) * 255);
  };
  return {mix(pixel.red), mix(pixel.green), mix(pixel.blue), 255};
}

bool all_opaque(std::span<const Pixel> pixels);
void flatten_onto_white(std::span<Pixel> pixels);

}  // namespace vexa::pdf
