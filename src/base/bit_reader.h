#pragma once

#include <optional>

#include "base/bytes.h"

namespace vexa {

// The eight bytes from `first` on, as a big-endian number. Bytes past the end read as zeros.
inline std::uint64_t load_window(ByteView data, std::size_t first) {
  if (first + 8 <= data.size()) [[likely]]
    return load_be<std::uint64_t>(&data[first]);
  std::uint64_t window = 0;
  for (std::size_t i = first; i < first + 8; ++i) window = window << 8 | (i < data.size() ? data[i] : 0);
  return window;
}

// Reads borrowed bytes bit by bit, the most significant first. Counts are at most 32.
class BitReader {
 public:
  explicit BitReader(ByteView data) : data_(data) {}

  // Both in bits.
  std::uint64_t position() const { return position_; }
  std::uint64_t remaining() const { return std::uint64_t{data_.size()} * 8 - position_; }

  // The next bits without consuming them. Bits past the end read as zeros.
  std::uint32_t peek(unsigned count) const {
    return static_cast<std::uint32_t>(load_window(data_, position_ / 8) << (position_ % 8) >> 32 >>
                                      (32 - count));
  }

  // False, with nothing consumed, when fewer bits are left.
  [[nodiscard]] bool skip(std::uint64_t count) {
    if (count > remaining()) return false;
    position_ += count;
    return true;
  }

  std::optional<std::uint32_t> read(unsigned count) {
    const std::uint32_t bits = peek(count);
    if (!skip(count)) return std::nullopt;
    return bits;
  }

  void align_to_byte() { position_ = (position_ + 7) / 8 * 8; }

  // The bytes that no read has touched.
  ByteView rest() const { return data_.subspan((position_ + 7) / 8); }

 private:
  ByteView data_;
  std::uint64_t position_ = 0;
};

}  // namespace vexa
