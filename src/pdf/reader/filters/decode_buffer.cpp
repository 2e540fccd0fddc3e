/*
 * Grows the decoded output while keeping its memory charged to the pool and its size under a cap.
 */
#include "pdf/reader/filters/decode_buffer.h"

#include <algorithm>

#include "base/arithmetic.h"
#include "base/large_buffer.h"

namespace vexa::pdf {

Status DecodeBuffer::append(ByteView chunk) {
  TRY(make_room(chunk.size()));
  vexa::append(bytes_, chunk);
  return {};
}

Status DecodeBuffer::repeat(std::uint8_t byte, std::size_t count) {
  TRY(make_room(count));
  bytes_.insert(bytes_.end(), count, byte);
  return {};
}

Status DecodeBuffer::make_room(std::uint64_t count) {
  TRY(budget_.poll(count));
  const std::uint64_t needed = saturating_add(bytes_.size(), count);
  // The charge equals the capacity already paid for, so most small appends end here.
  if (needed <= charge_.bytes()) return {};
  if (needed > cap_) return budget_.refuse_decoded();

  // Doubling must not be what exhausts the pool.
  const std::uint64_t affordable = budget_.pool() ? budget_.pool()->available() : unlimited;
  // With 1,000 bytes charged and 1,001 needed this gives 2,000, or 1,500 if the pool has no more.
  const std::uint64_t capacity = std::max(needed, std::min({2 * charge_.bytes(), cap_, affordable}));
  // Charged on top of the old capacity, as both buffers exist while the bytes are moved. The old
  // share is given back afterwards.
  TRY(with_message(charge_.grow_by(capacity), working_memory_exceeded));
  reserve_large(bytes_, capacity);
  charge_.shrink_to(capacity);
  return {};
}

}  // namespace vexa::pdf
