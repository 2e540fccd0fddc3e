// Inputs that the tests of several codecs share.
#pragma once

#include <random>

#include "base/number_text.h"
#include "base/stop_test.h"
#include "codecs/rgba_view.h"

namespace vexa::test {

// Bytes below `range`, the same on every run.
inline Bytes noise(std::size_t size, unsigned range = 256, unsigned seed = 1) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (std::uint8_t& byte : bytes) byte = random() % range;
  return bytes;
}

// Pairs of hexadecimal digits; spaces between them are ignored.
inline Bytes from_hex(std::string_view text) {
  Bytes bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') continue;
    bytes.push_back(hex_digit_value(text[i]).value() << 4 | hex_digit_value(text[i + 1]).value());
    ++i;
  }
  return bytes;
}

inline StopTest always_stop() {
  return StopTest([]() -> Status { return fail("stopped"); });
}

// Calls `use` with each proper prefix of `data`, and with `count` copies that have a few bytes changed.
template <typename Use>
void for_each_damaged(const Bytes& data, int count, Use use) {
  for (auto end = data.begin(); end != data.end(); ++end) use(Bytes(data.begin(), end));
  std::mt19937 random(7);
  for (int i = 0; i < count; ++i) {
    Bytes damaged = data;
    for (int change = 0; change <= i % 3; ++change) damaged[random() % data.size()] = random();
    use(damaged);
  }
}

struct Picture {
  std::size_t width = 0;
  std::size_t height = 0;
  Bytes pixels;

  codecs::RgbaView view() const { return {width, height, pixels}; }
};

// Opaque colour gradients, with a block of noise in the top left quarter.
inline Picture sample_picture(std::size_t width, std::size_t height) {
  Picture picture{width, height, noise(width * height * 4)};
  for (std::size_t i = 0; i < width * height; ++i) {
    const std::size_t x = i % width;
    const std::size_t y = i / width;
    std::uint8_t* pixel = &picture.pixels[4 * i];
    pixel[3] = 255;
    if (2 * x < width && 2 * y < height) continue;
    pixel[0] = 255 * x / width;
    pixel[1] = 255 * y / height;
    pixel[2] = 255 - 255 * (x + y) / (width + height);
  }
  return picture;
}

}  // namespace vexa::test
