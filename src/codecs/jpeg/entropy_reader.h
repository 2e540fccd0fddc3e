// The bits and Huffman symbols of an entropy-coded segment (T.81, F.2.2).
#pragma once

#include <array>

#include "base/bytes.h"
#include "base/result.h"

namespace vexa::codecs::jpeg {

inline constexpr unsigned max_code_length = 16;

class HuffmanTable {
 public:
  static constexpr int invalid_symbol = -1;

  struct Entry {
    std::int16_t symbol = invalid_symbol;
    std::uint8_t length = 0;
  };

  // A table that was never defined: it has no codes.
  HuffmanTable() = default;

  // Borrows the sixteen counts of a DHT entry, and as many symbols as they add up to.
  HuffmanTable(ByteView counts, ByteView symbols);

  // The code with which sixteen bits begin.
  Entry find(std::uint32_t bits) const {
    const Entry entry = short_codes_[bits >> (max_code_length - lookup_bits)];
    return entry.length != 0 ? entry : find_long(bits);
  }

 private:
  static constexpr unsigned lookup_bits = 9;

  Entry find_long(std::uint32_t bits) const;

  ByteView counts_;
  ByteView symbols_;
  std::array<Entry, 1 << lookup_bits> short_codes_{};
};

// Reads ahead, but never past a marker. To keep tests out of the inner loops, it goes on giving zeros when
// the data has run out: ask status() before trusting what was read, or blaming it.
class EntropyReader {
 public:
  explicit EntropyReader(ByteView data) : data_(data) {}

  // At most sixteen.
  std::uint32_t read_entropy_bits(unsigned count) {
    const std::uint32_t bits = peek() >> (max_code_length - count);
    consume(count);
    return bits;
  }

  // RECEIVE and EXTEND of F.2.2.1.
  std::int32_t read_magnitude(unsigned size) {
    const auto bits = static_cast<std::int32_t>(read_entropy_bits(size));
    return 2 * bits < 1 << size ? bits - (1 << size) + 1 : bits;
  }

  int read_symbol(const HuffmanTable& table) {
    const HuffmanTable::Entry entry = table.find(peek());
    consume(entry.length);
    return entry.symbol;
  }

  bool overrun() const { return count_ < 0; }
  Status status() const;

  // The bytes after the one that holds the last bit read.
  ByteView rest() const;

 private:
  std::uint32_t peek() {
    if (count_ < static_cast<int>(max_code_length)) refill();
    return static_cast<std::uint32_t>(buffer_ >> (64 - max_code_length));
  }

  void consume(unsigned count) {
    buffer_ <<= count;
    count_ -= static_cast<int>(count);
  }

  void refill();

  ByteView data_;
  std::size_t position_ = 0;
  std::uint64_t buffer_ = 0;  // The next bit is the most significant.
  std::int64_t count_ = 0;
};

}  // namespace vexa::codecs::jpeg
