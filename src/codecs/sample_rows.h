// Turns a row of RGBA pixels into the samples of an image file.
#pragma once

#include <array>

#include "base/bytes.h"

namespace vexa::codecs {

struct Rgba {
  std::uint8_t red, green, blue, alpha;
};

inline Rgba pixel_at(ByteView row, std::size_t x) {
  const std::uint8_t* bytes = &row[4 * x];
  return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

// Writes the array of samples that `convert(pixel)` gives for each pixel.
template <typename Convert>
void convert_row(ByteView row, std::uint8_t* out, Convert convert) {
  for (std::size_t x = 0; x < row.size() / 4; ++x) {
    const auto samples = convert(pixel_at(row, x));
#pragma GCC unroll 4
    for (const std::uint8_t sample : samples) *out++ = sample;
  }
}

// Sets, in zeroed bytes and from the most significant bit, the bits for which `is_set(pixel, x)` holds.
template <typename Predicate>
void pack_row(ByteView row, std::uint8_t* out, Predicate is_set) {
  for (std::size_t x = 0; x < row.size() / 4; ++x) {
    if (is_set(pixel_at(row, x), x)) out[x / 8] |= 0x80 >> x % 8;
  }
}

}  // namespace vexa::codecs
