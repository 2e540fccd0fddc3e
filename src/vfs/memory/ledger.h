// The accounts of one storage. Whatever is charged is owned by an object that gives it back when destroyed,
// on any thread and under any lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

#include "base/result.h"
#include "vfs/memory/guarded.h"

namespace vexa::vfs {

class MemoryLedger;

struct LedgerAmount {
  std::uint64_t bytes = 0;
  std::uint64_t units = 0;
};

class LedgerReservation {
 public:
  LedgerReservation() = default;
  LedgerReservation(LedgerReservation&& other) noexcept = default;
  LedgerReservation& operator=(LedgerReservation other) noexcept;
  ~LedgerReservation();

  std::uint64_t bytes() const { return ledger_ ? amount_.bytes : 0; }

  // Adds `growth` to this reservation, then gives back all of its bytes but `bytes`. Both are of one ledger.
  void resize(LedgerReservation growth, std::uint64_t bytes);

 private:
  friend MemoryLedger;
  LedgerReservation(std::shared_ptr<MemoryLedger> ledger, LedgerAmount amount)
      : ledger_(std::move(ledger)), amount_(amount) {}

  std::shared_ptr<MemoryLedger> ledger_;  // Null when nothing is held.
  LedgerAmount amount_;
};

// Bounds retained memory and metadata units. Its mutex is the innermost lock.
class MemoryLedger : public std::enable_shared_from_this<MemoryLedger> {
 public:
  explicit MemoryLedger(LedgerAmount limit) : limit_(limit) {}

  Result<LedgerReservation> charge(LedgerAmount amount) { return charge(amount, amount.bytes); }

  // Needs room for `minimum`, and takes as much of `preferred_bytes` as there is room for.
  Result<LedgerReservation> charge(LedgerAmount minimum, std::uint64_t preferred_bytes);
  Result<LedgerReservation> reserve_metadata_unit() { return charge({.units = 1}); }

  // Fails as charge() would, but takes nothing.
  Status check_room(LedgerAmount amount);

  LedgerAmount used() { return *used_.lock_even_if_poisoned(); }

 private:
  friend LedgerReservation;

  Result<Guarded<LedgerAmount>::Exclusive> lock_with_room(LedgerAmount amount);
  void release(LedgerAmount amount);

  const LedgerAmount limit_;
  Guarded<LedgerAmount> used_;
};

using Tally = std::atomic<std::uint64_t>;

// A share of a tally that has no limit of its own. Shares grow only under the storage's write lock, so a
// check of the tally that was made under that lock stays true.
class TallyShare {
 public:
  TallyShare() = default;
  TallyShare(std::shared_ptr<Tally> tally, std::uint64_t amount) : tally_(std::move(tally)) { set(amount); }
  TallyShare(TallyShare&& other) noexcept
      : tally_(std::move(other.tally_)), amount_(std::exchange(other.amount_, 0)) {}
  TallyShare& operator=(TallyShare&&) = delete;
  ~TallyShare() { set(0); }

  std::uint64_t amount() const { return amount_; }

  void set(std::uint64_t amount) {
    if (amount != amount_) *tally_ += amount - amount_;  // Wraps around to subtract.
    amount_ = amount;
  }

 private:
  std::shared_ptr<Tally> tally_;
  std::uint64_t amount_ = 0;
};

}  // namespace vexa::vfs
