/*
 * Walks through borrowed bytes, which must outlive the cursor. Reads of integers and skips all go
 * through bytes(), which checks the length and moves the position, while seek() makes its own
 * check. The position therefore never passes the end, and remaining() cannot wrap.
 */
#pragma once

#include "base/bytes.h"
#include "base/result.h"

namespace vexa {

// A bounds-checked cursor over borrowed bytes. A failed read consumes nothing.
class ByteReader {
 public:
  // `truncated` is the text of every failure, and must outlive the reader.
  explicit ByteReader(ByteView data, std::string_view truncated = "truncated data")
      : data_(data), truncated_(truncated) {}

  std::size_t position() const { return position_; }
  std::size_t remaining() const { return data_.size() - position_; }
  bool at_end() const { return position_ == data_.size(); }
  ByteView rest() const { return data_.subspan(position_); }

  Status seek(std::uint64_t position) {
    if (position > data_.size()) return fail(truncated_);
    position_ = position;
    return {};
  }

  Status skip(std::uint64_t count) {
    TRY(bytes(count));
    return {};
  }

  Result<ByteView> bytes(std::uint64_t count) {
    // Compares with what is left, since adding a huge `count` to the position could wrap and pass
    // the test.
    if (count > remaining()) return fail(truncated_);
    position_ += count;
    return data_.subspan(position_ - count, count);
  }

  Result<std::uint8_t> byte() { return be<std::uint8_t>(); }

  template <std::integral T>
  Result<T> be() {
    // TRY returns before the load when too few bytes remain.
    return load_be<T>(TRY(bytes(sizeof(T))).data());
  }

  template <std::integral T>
  Result<T> le() {
    return load_le<T>(TRY(bytes(sizeof(T))).data());
  }

 private:
  ByteView data_;
  std::string_view truncated_;
  std::size_t position_ = 0;
};

}  // namespace vexa
