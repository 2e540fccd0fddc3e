#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "vfs/memory/guarded.h"

namespace vexa::vfs {

// The open leases of one kind that a mount has given out, by id. A lease takes this lock while it holds its
// own, so no lease may be called while this one is held.
template <typename Lease>
class LeaseRegistry {
 public:
  using Leases = std::map<std::uint64_t, std::shared_ptr<Lease>>;
  using Lock = typename Guarded<Leases>::Exclusive;

  Result<Lock> lock() { return leases_.lock(Lease::registry_poisoned); }

  // An operation that is to enter a lease locks before it changes anything, since locking can fail.
  Result<std::optional<Lock>> lock_if(bool wanted) {
    if (!wanted) return std::optional<Lock>();
    return std::optional<Lock>(TRY(lock()));
  }

  Result<Leases> take_all() {
    const Lock leases = TRY(lock());
    return std::exchange(*leases, {});
  }

  // A lease may outlive its registry.
  static Status unregister(const std::weak_ptr<LeaseRegistry>& registry, std::uint64_t id) {
    if (const auto alive = registry.lock()) {
      const Lock leases = TRY(alive->lock());
      leases->erase(id);
    }
    return {};
  }

 private:
  Guarded<Leases> leases_;
};

class MemoryTreeCleanup;
class MemoryModeRestore;
using CleanupRegistry = LeaseRegistry<MemoryTreeCleanup>;
using ModeRestoreRegistry = LeaseRegistry<MemoryModeRestore>;

}  // namespace vexa::vfs
