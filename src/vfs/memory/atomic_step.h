// The step that opens every mutation: lock all storages involved, then check what the caller observed.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "vfs/memory/storage.h"
#include "vfs/publication.h"

namespace vexa::vfs {

struct ObservedFact {
  // The first two are about a name in the directory `node`, the third about `node` itself.
  struct EntryIs {
    std::string name;
    std::optional<EntrySnapshot> expected;
  };
  struct NameLeadsTo {
    std::string name;
    NodeIdentity identity;
  };
  using Claim = std::variant<EntryIs, NameLeadsTo, EntrySnapshot>;

  std::shared_ptr<MemoryStorage> storage;
  std::uint64_t observer_id = 0;
  std::shared_ptr<CancellationToken> observer_destroyed;
  std::shared_ptr<const Node> node;
  Claim claim;
};

// Needs the fact's storage locked.
Status validate_observation(const ObservedFact& fact);

// The write locks of an atomic step; it leads to the tree of the acting storage.
class AtomicGuard {
 public:
  AtomicGuard(GuardedTree::Exclusive acting, std::vector<GuardedTree::Exclusive> others)
      : others_(std::move(others)), acting_(std::move(acting)) {}

  Tree& operator*() const { return *acting_; }
  Tree* operator->() const { return &*acting_; }

 private:
  std::vector<GuardedTree::Exclusive> others_;
  GuardedTree::Exclusive acting_;
};

// Tests the context both before and after it waits for the locks.
Result<AtomicGuard> lock_and_validate_observations(MemoryStorage& acting,
                                                   std::span<const Observation> observations,
                                                   const OperationContext& context);

// The observations of a backup follow those of the request.
Result<AtomicGuard> lock_and_validate_observations(MemoryStorage& acting, const MutationRequest& request,
                                                   const std::optional<BackupSpec>& backup = std::nullopt);

}  // namespace vexa::vfs
