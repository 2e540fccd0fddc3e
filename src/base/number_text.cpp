/*
 * Converts numbers to text and back with from_chars and to_chars, which ignore the locale. Parsing
 * strips the sign, reads the magnitude and settles out-of-range values by overflows(). Writing
 * takes the shortest digits in scientific form and places the point itself. format_real() goes
 * through both directions.
 */
#include "base/number_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace vexa {
namespace {

// For an unsigned decimal that is known to be out of range: is it too large, rather than too small?
bool overflows(std::string_view text) {
  constexpr std::int64_t huge_exponent = std::int64_t{1} << 48;
  const std::size_t mark = std::min(text.find_first_of("eE"), text.size());
  const std::string_view mantissa = text.substr(0, mark);
  std::int64_t exponent = 0;
  if (mark < text.size()) {
    const std::string_view digits = text.substr(mark + 1);
    // An exponent too long for 64 bits is replaced by one that outweighs the digits of any real
    // text, yet leaves the sums below far from overflow.
    exponent = parse_integer<std::int64_t>(digits).value_or(digits.starts_with('-') ? -huge_exponent
                                                                                    : huge_exponent);
  }
  const auto point = static_cast<std::int64_t>(std::min(mantissa.find('.'), mantissa.size()));
  const auto first_digit = static_cast<std::int64_t>(mantissa.find_first_not_of("0."));
  // Compares the exponent with the place of the first nonzero digit. For "123e400" that is 400 > 0
  // - 3, too large; for "0.001e-400" it is -400 > 4 - 1, which fails, so too small.
  return exponent > first_digit - point;
}

template <std::floating_point T>
std::optional<T> parse_floating(std::string_view text) {
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  // from_chars would take a second sign, and a payload after "nan".
  if (text.empty() || text.front() == '-' || text.back() == ')') return std::nullopt;

  T value = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // Also catches text that is no number, since from_chars then stops at its start.
  if (stop != end) return std::nullopt;
  // from_chars leaves `value` untouched here, so the result has to be chosen.
  if (error == std::errc::result_out_of_range)
    value = overflows(text) ? std::numeric_limits<T>::infinity() : 0;
  return negative ? -value : value;
}

// The shortest digits, placed around the point. Fixed-format to_chars would write a large value's exact
// digits.
template <std::floating_point T>
std::string shortest_decimal(T value) {
  if (std::isnan(value)) return "NaN";
  std::string text = std::signbit(value) ? "-" : "";
  if (std::isinf(value)) return text + "inf";

  std::array<char, 32> buffer{};
  char* const end =
      std::to_chars(buffer.begin(), buffer.end(), std::abs(value), std::chars_format::scientific).ptr;
  char* const mark = std::find(buffer.data(), end, 'e');
  // 125 is written as "1.25e+02", so the exponent 2 gives 3 whole digits. parse_integer accepts
  // the plus sign.
  const int whole_digits = parse_integer<int>({mark + 1, end}).value_or(0) + 1;
  const std::string_view digits(buffer.data(), std::remove(buffer.data(), mark, '.'));

  // 0.05 has the digit 5 and -1 whole digits, so one zero follows the point.
  if (whole_digits <= 0) return text.append("0.").append(-whole_digits, '0').append(digits);
  const auto whole = static_cast<std::size_t>(whole_digits);
  // 1200 has the digits 12 and 4 whole digits, so two zeros are added.
  if (whole >= digits.size()) return text.append(digits).append(whole - digits.size(), '0');
  return text.append(digits.substr(0, whole)).append(".").append(digits.substr(whole));
}

std::string hex_encode(ByteView bytes, std::string_view digits) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const std::uint8_t byte : bytes) {
    text.push_back(digits[byte >> 4]);
    text.push_back(digits[byte & 15]);
  }
  return text;
}

}  // namespace

std::optional<double> parse_f64(std::string_view text) { return parse_floating<double>(text); }
std::optional<float> parse_f32(std::string_view text) { return parse_floating<float>(text); }

std::string number_text(double value) { return shortest_decimal(value); }
std::string number_text(float value) { return shortest_decimal(value); }

std::string format_real(double value) {
  std::array<char, 320> buffer{};  // 309 digits of the largest double, its sign and the decimals.
  char* const end = std::to_chars(buffer.begin(), buffer.end(), value, std::chars_format::fixed, 6).ptr;
  // Reading the rounded text back lets number_text drop trailing zeros: 0.5 passes through
  // "0.500000". A tiny negative value becomes negative zero, which equals 0 and loses its sign.
  const double rounded = parse_f64({buffer.data(), end}).value_or(value);
  return rounded == 0 ? "0" : number_text(rounded);
}

std::string hex_encode_lower(ByteView bytes) { return hex_encode(bytes, "0123456789abcdef"); }
std::string hex_encode_upper(ByteView bytes) { return hex_encode(bytes, "0123456789ABCDEF"); }

}  // namespace vexa
