#pragma once

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string_view>

#include "vfs/memory/guarded.h"
#include "vfs/memory/limits.h"
#include "vfs/memory/tree.h"

namespace vexa::vfs {

using GuardedTree = Guarded<Tree, std::shared_mutex>;

// A Tree behind its lock. It may be mounted more than once. Whoever holds one of its directories holds it
// too.
class MemoryStorage {
 public:
  MemoryStorage(const MemoryLimits& limits, std::shared_ptr<MemoryLedger> ledger,
                LedgerReservation root_charge);

  // Unique in the process, and the order in which several storages are locked.
  std::uint64_t id() const { return id_; }

  Result<GuardedTree::Exclusive> write_lock(std::string_view poisoned_text = poisoned) {
    return tree_.lock(poisoned_text);
  }
  Result<GuardedTree::Shared> read_lock() { return tree_.lock_shared(poisoned); }

  // Its address never changes; its members need the lock like any other node's.
  Directory& root() const { return root_; }

 private:
  static constexpr std::string_view poisoned = "EIO: storage lock poisoned";

  const std::uint64_t id_;
  GuardedTree tree_;
  Directory& root_;
};

// A storage that holds "/" and "/dev", ready for mount_memory_file_system.
Result<std::shared_ptr<MemoryStorage>> new_memory_file_system(const MemoryLimits& limits);

}  // namespace vexa::vfs
