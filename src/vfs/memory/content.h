#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "base/bytes.h"
#include "base/result.h"
#include "vfs/memory/ledger.h"

namespace vexa::vfs {

// The bytes of a file, in a buffer whose whole capacity is charged to a ledger. Bytes that the caller lends
// and that never change may stand in for the buffer: then they are charged just the same, but not copied.
class Content {
 public:
  // Empty, with room for exactly `capacity` bytes.
  static Result<Content> with_capacity(MemoryLedger& ledger, std::uint64_t capacity);
  static Result<Content> copy_of(MemoryLedger& ledger, ByteView bytes);

  std::uint64_t size() const { return size_; }
  std::uint64_t capacity() const { return charge_.bytes(); }
  ByteView bytes() const { return {lent_ ? lent_->data() : data_.get(), size_}; }

  // What there is of `size` bytes from `offset` on.
  ByteView slice(std::uint64_t offset, std::uint64_t size) const;

  // Grows the capacity to at least `minimum`, and to `preferred` as far as the ledger allows. The old
  // capacity is given back only afterwards. A failure changes nothing.
  Status reserve_memory(MemoryLedger& ledger, std::uint64_t minimum, std::uint64_t preferred);

  // Fills any gap before `offset` with zeros. The end must be within the capacity. Data that continues the
  // content as a view of `lendable`, from its start on, is not copied but shared. Only a later write that
  // does not continue the lent bytes can fail, for want of memory to copy them to.
  Status write(std::uint64_t offset, ByteView data, const std::shared_ptr<const Bytes>& lendable = {});

 private:
  bool continues(std::uint64_t offset, ByteView data, const std::shared_ptr<const Bytes>& lendable) const;
  Status stop_borrowing();

  struct Free {
    void operator()(void* memory) const { std::free(memory); }
  };

  // From realloc, which can grow a large buffer by remapping its pages.
  std::unique_ptr<std::uint8_t, Free> data_;  // Null while lent bytes stand in for it.
  std::shared_ptr<const Bytes> lent_;
  std::uint64_t size_ = 0;
  LedgerReservation charge_;
};

}  // namespace vexa::vfs
