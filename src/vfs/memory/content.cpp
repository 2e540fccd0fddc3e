/*
 * Keeps file bytes either in an own buffer or as a view of lent bytes, with the charge as the
 * capacity in both cases. Callers reserve first and write second, since write does not check the
 * capacity itself. Writes go on sharing while they continue the lent bytes; the first that does
 * not moves everything into an own buffer.
 */
#include "vfs/memory/content.h"

#include <algorithm>

#include "base/large_buffer.h"

namespace vexa::vfs {

Result<Content> Content::with_capacity(MemoryLedger& ledger, std::uint64_t capacity) {
  Content content;
  TRY(content.reserve_memory(ledger, capacity, capacity));
  return content;
}

Result<Content> Content::copy_of(MemoryLedger& ledger, ByteView bytes) {
  Content content = TRY(with_capacity(ledger, bytes.size()));
  TRY(content.write(0, bytes));
  return content;
}

// Clamps both ends: with 10 bytes, slice(8, 5) gives two and slice(12, 5) none.
ByteView Content::slice(std::uint64_t offset, std::uint64_t size) const {
  const ByteView rest = bytes().subspan(std::min(offset, size_));
  return rest.first(std::min<std::uint64_t>(size, rest.size()));
}

Status Content::reserve_memory(MemoryLedger& ledger, std::uint64_t minimum, std::uint64_t preferred) {
  if (minimum <= capacity()) return {};
  LedgerReservation charge = TRY(ledger.charge({.bytes = minimum}, preferred));
  // Lent bytes need no buffer yet; stop_borrowing later allocates one for the whole capacity.
  if (lent_) {
    charge_ = std::move(charge);
    return {};
  }
  // realloc takes over the old block, so the pointer must give it up first. On failure the block
  // is still valid and goes back.
  std::uint8_t* const old_data = data_.release();
  auto* const new_data = static_cast<std::uint8_t*>(std::realloc(old_data, charge.bytes()));
  if (new_data == nullptr) {
    data_.reset(old_data);
    return fail("ENOSPC: insufficient memory");
  }
  data_.reset(new_data);
  prefer_huge_pages(new_data, charge.bytes());
  charge_ = std::move(charge);
  return {};
}

// With 4 of 10 lent bytes shared, 3 more from position 4 continue them and make 7. Testing
// `offset` first keeps the subtraction from wrapping.
bool Content::continues(std::uint64_t offset, ByteView data,
                        const std::shared_ptr<const Bytes>& lendable) const {
  if (!lendable || offset != size_ || (size_ != 0 && lent_ != lendable)) return false;
  const ByteView lent(*lendable);
  return offset <= lent.size() && data.size() <= lent.size() - offset && data.data() == lent.data() + offset;
}

Status Content::stop_borrowing() {
  // malloc(0) may return null, which would look like a failure.
  auto* const own = static_cast<std::uint8_t*>(std::malloc(std::max<std::uint64_t>(capacity(), 1)));
  if (own == nullptr) return fail("ENOSPC: insufficient memory");
  std::ranges::copy(bytes(), own);
  data_.reset(own);
  prefer_huge_pages(own, capacity());
  lent_.reset();
  return {};
}

Status Content::write(std::uint64_t offset, ByteView data, const std::shared_ptr<const Bytes>& lendable) {
  if (continues(offset, data, lendable)) {
    data_.reset();
    lent_ = lendable;
    size_ += data.size();
    return {};
  }
  if (lent_) TRY(stop_borrowing());
  // Memory from malloc or realloc is not zeroed. With size 3 and offset 5, bytes 3 and 4 are
  // cleared.
  if (offset > size_) std::fill(data_.get() + size_, data_.get() + offset, 0);
  std::ranges::copy(data, data_.get() + offset);
  size_ = std::max<std::uint64_t>(size_, offset + data.size());
  return {};
}

}  // namespace vexa::vfs
