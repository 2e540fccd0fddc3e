#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/bytes.h"

namespace vexa {

inline constexpr char32_t replacement_character = 0xFFFD;

struct Utf8Step {
  char32_t code_point = replacement_character;
  std::size_t length = 1;  // When invalid: the maximal ill-formed subpart (Unicode 16, 3.9).
  bool valid = false;
};

// Decodes the first character of a text that is not empty.
Utf8Step decode_utf8_step(std::string_view text);

bool is_valid_utf8(std::string_view text);

// Both give U+FFFD for each ill-formed subsequence.
std::u32string decode_utf8(std::string_view text);
std::string to_valid_utf8(std::string_view text);

// A surrogate, or a value above U+10FFFF, is written as U+FFFD.
void append_utf8(std::string& text, char32_t code_point);
std::string encode_utf8(std::u32string_view code_points);

std::u16string utf8_to_utf16(std::string_view text);

// An unpaired surrogate gives U+FFFD.
std::string utf16_to_utf8(std::u16string_view units);

// As utf16_to_utf8, from bytes without a byte-order mark. An odd last byte is ignored.
std::string utf16be_to_utf8(ByteView bytes);
std::string utf16le_to_utf8(ByteView bytes);

}  // namespace vexa
