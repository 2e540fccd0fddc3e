#pragma once

#include <optional>

#include "base/bytes.h"
#include "budget/working_memory_pool.h"

namespace vexa::pdf {

// The bytes of a stream: a view of the file where nothing had to change them, else a buffer that stays
// charged to the working-memory pool for as long as this object lives.
class StreamData {
 public:
  StreamData() = default;
  explicit StreamData(ByteView borrowed) : borrowed_(borrowed) {}
  StreamData(Bytes owned, PoolReservation charge) : owned_(std::move(owned)), charge_(std::move(charge)) {}

  // Stays valid when this object is moved.
  ByteView view() const { return owned_ ? ByteView(*owned_) : borrowed_; }
  std::size_t size() const { return view().size(); }
  bool is_borrowed() const { return !owned_; }

  // The buffer, or a copy of the view. Its charge stays behind: whoever keeps the bytes accounts for them.
  Bytes take() && { return owned_ ? std::move(*owned_) : to_bytes(borrowed_); }

 private:
  ByteView borrowed_;
  std::optional<Bytes> owned_;
  PoolReservation charge_;
};

}  // namespace vexa::pdf
