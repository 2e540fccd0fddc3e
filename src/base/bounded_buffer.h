#pragma once

#include <algorithm>

#include "base/bytes.h"
#include "base/large_buffer.h"
#include "base/result.h"

namespace vexa {

// A growing byte string that never passes its limit. A write that does not fit writes nothing.
class BoundedBuffer {
 public:
  // `exceeded` is the text of every failure, and must outlive the buffer.
  static constexpr std::string_view limit_exceeded = "output byte limit exceeded";

  explicit BoundedBuffer(std::uint64_t limit, std::string_view exceeded = limit_exceeded)
      : limit_(limit), exceeded_(exceeded) {}

  // One that holds no bytes and only counts them, failing as the other would: a first run with it measures
  // what reserve() then makes room for.
  static BoundedBuffer counting(std::uint64_t limit, std::string_view exceeded = limit_exceeded) {
    BoundedBuffer buffer(limit, exceeded);
    buffer.counting_ = true;
    return buffer;
  }

  std::size_t size() const { return counting_ ? counted_ : bytes_.size(); }
  std::uint64_t remaining() const { return limit_ - size(); }
  ByteView view() const { return bytes_; }  // Empty while counting.

  // Room for `capacity` bytes in all, or for the limit if that is less. A buffer that stays within it is
  // never moved, which for a moment would hold it twice.
  void reserve(std::uint64_t capacity) {
    if (!counting_) reserve_large(bytes_, static_cast<std::size_t>(std::min(capacity, limit_)));
  }

  Status append(ByteView bytes) {
    if (bytes.size() > remaining()) return fail(exceeded_);
    if (counting_) {
      counted_ += bytes.size();
    } else {
      vexa::append(bytes_, bytes);
    }
    return {};
  }

  Status append(std::string_view text) { return append(as_bytes(text)); }

  Status push(std::uint8_t byte) {
    if (remaining() == 0) return fail(exceeded_);
    if (counting_) {
      ++counted_;
    } else {
      bytes_.push_back(byte);
    }
    return {};
  }

  Status repeat(std::uint8_t byte, std::uint64_t count) {
    if (count > remaining()) return fail(exceeded_);
    if (counting_) {
      counted_ += count;
    } else {
      bytes_.insert(bytes_.end(), count, byte);
    }
    return {};
  }

  Bytes take() && { return std::move(bytes_); }

 private:
  Bytes bytes_;
  std::uint64_t limit_;
  std::string_view exceeded_;
  bool counting_ = false;
  std::uint64_t counted_ = 0;
};

}  // namespace vexa
