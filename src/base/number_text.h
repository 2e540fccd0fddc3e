// Numbers to text and back, whatever the host's locale.
#pragma once

#include <charconv>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"

namespace vexa {

// Decimal digits after an optional "+", or "-" for a signed type, and nothing else. Overflow gives nothing.
template <std::integral T>
std::optional<T> parse_integer(std::string_view text) {
  if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
  T value = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

inline std::optional<std::int32_t> parse_decimal_i32(std::string_view text) {
  return parse_integer<std::int32_t>(text);
}

// An optional sign, then digits with an optional point and exponent, or "inf", "infinity" or "nan" in any
// case, and nothing else. Magnitudes out of range give an infinity or a zero.
std::optional<double> parse_f64(std::string_view text);
std::optional<float> parse_f32(std::string_view text);

// The shortest decimal that reads back as `value`, without an exponent and, when whole, without a point.
// Negative zero is "-0"; values that are not finite are "NaN", "inf" and "-inf".
std::string number_text(double value);
std::string number_text(float value);

// `value` rounded to six decimals and then written as by number_text, but either zero is "0".
std::string format_real(double value);

std::string hex_encode_lower(ByteView bytes);
std::string hex_encode_upper(ByteView bytes);

constexpr std::optional<std::uint8_t> hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

}  // namespace vexa
