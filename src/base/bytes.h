// Byte strings and views, and integers stored in them.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vexa {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;
using MutableByteView = std::span<std::uint8_t>;

// The same bytes under the other type; nothing is copied or validated.
inline ByteView as_bytes(std::string_view text) {
  // The view borrows from `text` and is valid only as long as its characters are.
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
inline std::string_view as_text(ByteView bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

inline Bytes to_bytes(ByteView bytes) { return {bytes.begin(), bytes.end()}; }
inline Bytes to_bytes(std::string_view text) { return to_bytes(as_bytes(text)); }

// `bytes` must not view `output` itself, because inserting may move the storage it points into.
inline void append(Bytes& output, ByteView bytes) { output.insert(output.end(), bytes.begin(), bytes.end()); }
inline void append(Bytes& output, std::string_view text) { append(output, as_bytes(text)); }

// The loads and stores do not check bounds; ByteReader does.
template <std::integral T>
constexpr T load_be(const std::uint8_t* bytes) {
  // Gathers in 64 unsigned bits, whatever T is, so no shift touches a sign bit. The bytes 12 34
  // (hex) become 0x12, then 0x1234.
  std::uint64_t value = 0;
#pragma GCC unroll 8
  for (std::size_t i = 0; i < sizeof(T); ++i) value = value << 8 | bytes[i];
  return static_cast<T>(value);
}

template <std::integral T>
constexpr T load_le(const std::uint8_t* bytes) {
  std::uint64_t value = 0;
#pragma GCC unroll 8
  // Each byte is widened before the shift; as a plain int, a shift by 32 or more would be
  // undefined.
  for (std::size_t i = 0; i < sizeof(T); ++i) value |= std::uint64_t{bytes[i]} << (8 * i);
  return static_cast<T>(value);
}

// The type of `value` takes no part in deduction, so a caller has to name T and with it the number
// of bytes stored.
template <std::integral T>
constexpr void store_be(std::uint8_t* bytes, std::type_identity_t<T> value) {
#pragma GCC unroll 8
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    // For two bytes the shifts are 8, then 0, so the high byte comes first.
    bytes[i] = static_cast<std::uint8_t>(value >> (8 * (sizeof(T) - 1 - i)));
  }
}

template <std::integral T>
constexpr void store_le(std::uint8_t* bytes, std::type_identity_t<T> value) {
#pragma GCC unroll 8
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

template <std::integral T>
void append_be(Bytes& output, std::type_identity_t<T> value) {
  // Grows first and takes the address afterwards, because growing may move the bytes.
  output.resize(output.size() + sizeof(T));
  store_be<T>(&output[output.size() - sizeof(T)], value);
}

template <std::integral T>
void append_le(Bytes& output, std::type_identity_t<T> value) {
  output.resize(output.size() + sizeof(T));
  store_le<T>(&output[output.size() - sizeof(T)], value);
}

}  // namespace vexa
