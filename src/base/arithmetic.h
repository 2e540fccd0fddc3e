// Arithmetic on sizes and coordinates that come from untrusted input.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

namespace vexa {

inline constexpr std::uint64_t unlimited = std::numeric_limits<std::uint64_t>::max();

constexpr std::optional<std::uint64_t> checked_add(std::uint64_t a, std::uint64_t b) {
  std::uint64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return std::nullopt;
  return sum;
}

constexpr std::optional<std::uint64_t> checked_mul(std::uint64_t a, std::uint64_t b) {
  std::uint64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product)) return std::nullopt;
  return product;
}

constexpr std::optional<std::uint64_t> checked_mul(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
  const auto product = checked_mul(a, b);
  return product ? checked_mul(*product, c) : std::nullopt;
}

template <std::integral To, std::integral From>
constexpr std::optional<To> checked_cast(From value) {
  if (!std::in_range<To>(value)) return std::nullopt;
  return static_cast<To>(value);
}

constexpr std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return checked_add(a, b).value_or(unlimited);
}
constexpr std::uint64_t saturating_sub(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }
constexpr std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
  return checked_mul(a, b).value_or(unlimited);
}
constexpr std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
  return saturating_mul(saturating_mul(a, b), c);
}

constexpr std::uint64_t ceil_div(std::uint64_t dividend, std::uint64_t divisor) {
  return dividend / divisor + (dividend % divisor != 0 ? 1 : 0);
}

// Truncates toward zero and clamps to the range of `To`; NaN gives 0. A plain cast is undefined out of range.
template <std::integral To, std::floating_point From>
constexpr To saturating_cast(From value) {
  using Limits = std::numeric_limits<To>;
  if (value >= static_cast<From>(Limits::max())) return Limits::max();
  if (value > static_cast<From>(Limits::min())) return static_cast<To>(value);
  return value <= static_cast<From>(Limits::min()) ? Limits::min() : To{0};
}

template <std::integral To, std::integral From>
constexpr To saturating_cast(From value) {
  using Limits = std::numeric_limits<To>;
  if (std::cmp_less(value, Limits::min())) return Limits::min();
  return std::cmp_greater(value, Limits::max()) ? Limits::max() : static_cast<To>(value);
}

// The nearest byte, with halves rounded up; what lies outside 0 to 255 goes to the nearer end, and NaN gives
// 0.
constexpr std::uint8_t round_to_byte(double value) {
  if (value >= 255) return 255;
  if (!(value > 0)) return 0;
  const auto whole = static_cast<int>(value);
  return static_cast<std::uint8_t>(value - whole >= 0.5 ? whole + 1 : whole);
}

// The least whole number not below `value`, taking a value that lies less than 2^-20 of itself above a whole
// number for that number. Sizes and resolutions that should be whole come out a rounding error above it: a
// PDF number read at single precision is off by up to 2^-24 of itself, and (n / d) * d need not be n.
inline double ceil_past_rounding(double value) {
  constexpr double rounding = 0x1p-20;
  return std::ceil(value - std::fabs(value) * rounding);
}

}  // namespace vexa
