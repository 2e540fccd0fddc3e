// Choosing a few colours to stand for many. Colours are compared in a space that is weighted for the eye.
#pragma once

#include <array>
#include <vector>

#include "base/bytes.h"
#include "base/stop_test.h"

namespace vexa::ocr {

using Rgb = std::array<std::uint8_t, 3>;
using WeightedColor = std::array<double, 3>;

// As many colours as `max_colors` allows and `samples`, which must not be empty, has different ones.
Result<std::vector<Rgb>> choose_palette(std::vector<Rgb> samples, std::size_t max_colors,
                                        const StopTest& stop);

// Finds the nearest of 1 to 256 colours.
class PaletteSearch {
 public:
  explicit PaletteSearch(std::span<const Rgb> palette);

  std::uint8_t nearest(Rgb color) {
    const std::uint32_t key = color[0] << 16 | color[1] << 8 | color[2];
    Answer& answer = recent_[(key * hash_multiplier) >> (32 - cache_bits)];
    if (answer.key != key) answer = {key, search(color)};
    return answer.index;
  }

 private:
  static constexpr int cache_bits = 14;
  static constexpr std::uint32_t hash_multiplier = 0x9E37'79B1;

  struct Entry {
    WeightedColor color;
    std::uint8_t index;
  };

  struct Answer {
    std::uint32_t key = 0xFFFF'FFFF;  // That of no colour.
    std::uint8_t index = 0;
  };

  std::uint8_t search(Rgb color) const;

  std::vector<Entry> by_green_;
  std::vector<Answer> recent_;
};

}  // namespace vexa::ocr
