/*
 * Charges and refunds go to one pair of counters behind one mutex. A charge tests the room and
 * adds to the counters under the same lock, so two threads cannot both take the last of it. The
 * reservation it returns refunds its amount when destroyed.
 */
#include "vfs/memory/ledger.h"

#include <algorithm>

namespace vexa::vfs {

LedgerReservation& LedgerReservation::operator=(LedgerReservation other) noexcept {
  std::swap(ledger_, other.ledger_);
  std::swap(amount_, other.amount_);
  return *this;
}

LedgerReservation::~LedgerReservation() {
  if (ledger_) ledger_->release(amount_);
}

// The counters are not touched here. Holding 30 bytes with a growth of 20 and resizing to 45
// leaves 5 in `growth`, whose destructor refunds them. `bytes` must not exceed the sum of the two.
void LedgerReservation::resize(LedgerReservation growth, std::uint64_t bytes) {
  // The surplus moves into `growth`, which gives it back.
  growth.amount_.bytes = growth.amount_.bytes + amount_.bytes - bytes;
  amount_.bytes = bytes;
}

Result<Guarded<LedgerAmount>::Exclusive> MemoryLedger::lock_with_room(LedgerAmount amount) {
  auto used = TRY(used_.lock("EIO: memory ledger poisoned"));
  // Subtracting from the limit avoids the overflow that `used + amount` could have. With a limit
  // of 100 and 90 used, 10 more bytes pass and 11 fail.
  if (limit_.bytes - used->bytes < amount.bytes || limit_.units - used->units < amount.units) {
    return fail("ENOSPC: retained memory or metadata limit exceeded");
  }
  return used;
}

Result<LedgerReservation> MemoryLedger::charge(LedgerAmount minimum, std::uint64_t preferred_bytes) {
  const auto used = TRY(lock_with_room(minimum));
  const LedgerAmount amount{
      .bytes = std::clamp(preferred_bytes, minimum.bytes, limit_.bytes - used->bytes),
      .units = minimum.units,
  };
  used->bytes += amount.bytes;
  used->units += amount.units;
  return LedgerReservation(shared_from_this(), amount);
}

Status MemoryLedger::check_room(LedgerAmount amount) {
  TRY(lock_with_room(amount));
  return {};
}

void MemoryLedger::release(LedgerAmount amount) {
  const auto used = used_.lock_even_if_poisoned();
  used->bytes -= amount.bytes;
  used->units -= amount.units;
}

}  // namespace vexa::vfs
