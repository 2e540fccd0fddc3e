/*
 * Creates storages: gives each an id, a ledger built from the limits and a tree whose root is
 * already paid for.
 */
#include "vfs/memory/storage.h"

#include <atomic>

namespace vexa::vfs {
namespace {

// Odd: the even number above each id is that of the storage's devices.
std::uint64_t next_storage_id() {
  // The first storage gets 1 and its devices 2, the next storage gets 3.
  static std::atomic<std::uint64_t> next = 1;
  return next.fetch_add(2);
}

}  // namespace

// Members are set in the order of their declaration: the tree needs the id, and the root reference
// needs the tree.
MemoryStorage::MemoryStorage(const MemoryLimits& limits, std::shared_ptr<MemoryLedger> ledger,
                             LedgerReservation root_charge)
    : id_(next_storage_id()),
      tree_(id_, limits, std::move(ledger), std::move(root_charge)),
      root_(tree_.lock_even_if_poisoned()->root()) {}

Result<std::shared_ptr<MemoryStorage>> new_memory_file_system(const MemoryLimits& limits) {
  if (limits.max_metadata_units == 0) return fail("EINVAL: metadata limit must admit the root inode");
  auto ledger =
      std::make_shared<MemoryLedger>(LedgerAmount{limits.max_retained_bytes, limits.max_metadata_units});
  // Reserved out here because the constructor has no way to return a failure.
  LedgerReservation root_charge = TRY(ledger->reserve_metadata_unit());
  return std::make_shared<MemoryStorage>(limits, std::move(ledger), std::move(root_charge));
}

}  // namespace vexa::vfs
