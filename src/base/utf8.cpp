/*
 * Converts between UTF-8, UTF-16 and code points, putting U+FFFD in place of malformed input
 * instead of failing. Reading UTF-8 rests on decode_utf8_step, which takes one character or one
 * bad subsequence at a time. Writing it rests on append_utf8, so the UTF-16 readers can pass on
 * unpaired surrogates unchecked.
 */
#include "base/utf8.h"

namespace vexa {
namespace {

constexpr bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

std::string utf16_bytes_to_utf8(ByteView bytes, std::uint16_t (*load)(const std::uint8_t*)) {
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) units[i] = load(&bytes[2 * i]);
  return utf16_to_utf8(units);
}

}  // namespace

Utf8Step decode_utf8_step(std::string_view text) {
  const ByteView bytes = as_bytes(text);
  const std::uint8_t lead = bytes[0];
  if (lead < 0x80) return {lead, 1, true};
  // 80 to BF only continue a character, C0 and C1 could only start overlong forms, and F5 upwards
  // would exceed U+10FFFF. The default step skips this one byte.
  if (lead < 0xC2 || lead > 0xF4) return {};

  const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  // The range of the second byte rules out overlong forms, surrogates and values above U+10FFFF.
  std::uint8_t low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  std::uint8_t high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  // Keeps 5, 4 or 3 bits of the lead for a length of 2, 3 or 4. E2 82 AC starts with 2, then
  // becomes 0x82 and 0x20AC.
  char32_t code_point = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    // Only the bytes that fitted are consumed, so the offending one is decoded afresh: E2 82 41
    // gives U+FFFD with length 2, then "A".
    if (i == bytes.size() || bytes[i] < low || bytes[i] > high) return {replacement_character, i, false};
    code_point = code_point << 6 | (bytes[i] & 0x3F);
    // The narrowed range holds for the second byte alone.
    low = 0x80;
    high = 0xBF;
  }
  return {code_point, length, true};
}

bool is_valid_utf8(std::string_view text) {
  while (!text.empty()) {
    const Utf8Step step = decode_utf8_step(text);
    if (!step.valid) return false;
    text.remove_prefix(step.length);
  }
  return true;
}

std::u32string decode_utf8(std::string_view text) {
  std::u32string code_points;
  while (!text.empty()) {
    const Utf8Step step = decode_utf8_step(text);
    code_points.push_back(step.code_point);
    text.remove_prefix(step.length);
  }
  return code_points;
}

std::string to_valid_utf8(std::string_view text) {
  return is_valid_utf8(text) ? std::string(text) : encode_utf8(decode_utf8(text));
}

void append_utf8(std::string& text, char32_t code_point) {
  if (code_point < 0x80) {
    text.push_back(static_cast<char>(code_point));
    return;
  }
  if (code_point > 0x10FFFF || is_high_surrogate(code_point) || is_low_surrogate(code_point)) {
    code_point = replacement_character;
  }
  const int trailing = code_point < 0x800 ? 1 : code_point < 0x10000 ? 2 : 3;
  // The low byte of the shifted 0xFF80 is the length mark: C0, E0 or F0 for 1, 2 or 3 trailing
  // bytes. U+20AC has two, so its lead is E0 | 2 = E2.
  text.push_back(static_cast<char>(0xFF80 >> trailing | code_point >> (6 * trailing)));
  for (int i = trailing - 1; i >= 0; --i)
    text.push_back(static_cast<char>(0x80 | (code_point >> (6 * i) & 0x3F)));
}

std::string encode_utf8(std::u32string_view code_points) {
  std::string text;
  for (const char32_t code_point : code_points) append_utf8(text, code_point);
  return text;
}

std::u16string utf8_to_utf16(std::string_view text) {
  std::u16string units;
  for (const char32_t code_point : decode_utf8(text)) {
    if (code_point < 0x10000) {
      units.push_back(static_cast<char16_t>(code_point));
    } else {
      units.push_back(static_cast<char16_t>(0xD800 + ((code_point - 0x10000) >> 10)));
      // Subtracting 0x10000 would not change the low ten bits, so it is left out here. U+1F600
      // gives D83D DE00.
      units.push_back(static_cast<char16_t>(0xDC00 + (code_point & 0x3FF)));
    }
  }
  return units;
}

std::string utf16_to_utf8(std::u16string_view units) {
  std::string text;
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t code_point = units[i];
    if (is_high_surrogate(code_point) && i + 1 < units.size() && is_low_surrogate(units[i + 1])) {
      // The increment also consumes the low surrogate. D83D DE00 gives 0x10000 + (0x3D << 10 |
      // 0x200), which is U+1F600.
      code_point = 0x10000 + ((code_point & 0x3FF) << 10 | (units[++i] & 0x3FF));
    }
    append_utf8(text, code_point);
  }
  return text;
}

std::string utf16be_to_utf8(ByteView bytes) { return utf16_bytes_to_utf8(bytes, load_be<std::uint16_t>); }
std::string utf16le_to_utf8(ByteView bytes) { return utf16_bytes_to_utf8(bytes, load_le<std::uint16_t>); }

}  // namespace vexa
