#pragma once

#include "base/bytes.h"
#include "base/result.h"

namespace vexa {

// A growing byte string that never passes its limit. A write that does not fit writes nothing.
class BoundedBuffer {
 public:
  // `exceeded` is the text of every failure, and must outlive the buffer.
  explicit BoundedBuffer(std::uint64_t limit, std::string_view exceeded = "output byte limit exceeded")
      : limit_(limit), exceeded_(exceeded) {}

  std::size_t size() const { return bytes_.size(); }
  std::uint64_t remaining() const { return limit_ - bytes_.size(); }
  ByteView view() const { return bytes_; }

  Status append(ByteView bytes) {
    if (bytes.size() > remaining()) return fail(exceeded_);
    vexa::append(bytes_, bytes);
    return {};
  }

  Status append(std::string_view text) { return append(as_bytes(text)); }

  Status push(std::uint8_t byte) {
    if (remaining() == 0) return fail(exceeded_);
    bytes_.push_back(byte);
    return {};
  }

  Status repeat(std::uint8_t byte, std::uint64_t count) {
    if (count > remaining()) return fail(exceeded_);
    bytes_.insert(bytes_.end(), count, byte);
    return {};
  }

  Bytes take() && { return std::move(bytes_); }

 private:
  Bytes bytes_;
  std::uint64_t limit_;
  std::string_view exceeded_;
};

}  // namespace vexa
