/*
 * Turns each group of up to three bytes into four characters, written over a text that starts out
 * as all padding.
 */
#include "codecs/base64.h"

#include <algorithm>

#include "base/arithmetic.h"

namespace vexa::codecs {

std::string base64_encode(ByteView bytes) {
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text(4 * ceil_div(bytes.size(), 3), '=');
  for (std::size_t in = 0, out = 0; in < bytes.size(); in += 3, out += 4) {
    const std::size_t count = std::min<std::size_t>(3, bytes.size() - in);
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < count; ++i) group |= bytes[in + i] << (16 - 8 * i);
    // Writes one character more than there are bytes, so a last group of one byte keeps two '='.
    for (std::size_t i = 0; i <= count; ++i) text[out + i] = alphabet[group >> (18 - 6 * i) & 63];
  }
  return text;
}

}  // namespace vexa::codecs
