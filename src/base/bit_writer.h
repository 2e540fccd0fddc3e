#pragma once

#include "base/bytes.h"

namespace vexa {

// Appends bits to a byte string, the most significant first. A byte appears once it is complete.
class BitWriter {
 public:
  explicit BitWriter(Bytes& output) : output_(output) {}

  // `count` is at most 32, and `bits` has no bit set above it.
  void write(std::uint32_t bits, unsigned count) {
    pending_ = pending_ << count | bits;
    for (pending_count_ += count; pending_count_ >= 8; pending_count_ -= 8) {
      output_.push_back(static_cast<std::uint8_t>(pending_ >> (pending_count_ - 8)));
    }
  }

  // Completes the last byte, if one is begun, with copies of `bit`.
  void fill_byte(bool bit = false) {
    const unsigned count = (8 - pending_count_) % 8;
    write(bit ? (1U << count) - 1 : 0, count);
  }

 private:
  Bytes& output_;
  std::uint64_t pending_ = 0;
  unsigned pending_count_ = 0;
};

}  // namespace vexa
