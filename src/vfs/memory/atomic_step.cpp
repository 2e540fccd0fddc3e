/*
 * Takes the write locks that a mutation needs, then checks the caller's observations against the
 * locked trees. The returned guard still holds every lock, so what was checked stays true while
 * the caller changes the tree through it. The first claim that fails ends the step and releases
 * the locks.
 */
#include "vfs/memory/atomic_step.h"

#include <map>

#include "base/overloaded.h"

namespace vexa::vfs {
namespace {

// Null if the name is not bound.
Result<const Node*> observed_child(const Node& node, std::string_view name) {
  // A node that is no directory is an error, and so is one that is detached or denies search. Only
  // after these tests does null mean that the name is free.
  const Directory* parent =
      TRY(required(node.as<Directory>(), "ENOTSUP: atomic observation requires a memory directory"));
  if (parent->is_detached()) return fail("EAGAIN: observed directory detached");
  if (!parent->permits(mode_bits::search)) return fail("EACCES: observed parent search denied");
  return parent->find(name);
}

Status binding_holds(bool holds) {
  if (!holds) return fail("EAGAIN: observed binding changed");
  return {};
}

// One order for the whole process, so that no two steps can wait for each other.
Result<AtomicGuard> lock_storages(MemoryStorage& acting, std::span<const Observation> observations) {
  // Without observations no other storage is involved, so the order of locking does not matter.
  if (observations.empty()) return AtomicGuard(TRY(acting.write_lock()), {});

  // The map sorts by id and keeps one entry per storage. If the acting storage is 7 and the
  // observations lie in 3, 7 and 3, then 3 is locked first and 7 second, each once.
  std::map<std::uint64_t, MemoryStorage*> by_id = {{acting.id(), &acting}};
  for (const Observation& observation : observations) {
    MemoryStorage& storage = *observation.fact().storage;
    by_id.emplace(storage.id(), &storage);
  }
  std::optional<GuardedTree::Exclusive> acting_lock;
  std::vector<GuardedTree::Exclusive> others;
  for (const auto& [id, storage] : by_id) {
    auto lock = TRY(storage->write_lock("EIO: atomic storage lock poisoned"));
    if (storage == &acting) {
      acting_lock.emplace(std::move(lock));
    } else {
      others.push_back(std::move(lock));
    }
  }
  // `acting_lock` is set here, because the acting storage was the first entry of the map.
  return AtomicGuard(std::move(*acting_lock), std::move(others));
}

}  // namespace

Status validate_observation(const ObservedFact& fact) {
  const auto validate = Overloaded{
      [&](const ObservedFact::EntryIs& claim) -> Status {
        const Node* child = TRY(observed_child(*fact.node, claim.name));
        return binding_holds(is_as_expected(claim.expected, child, fact.observer_id));
      },
      [&](const ObservedFact::NameLeadsTo& claim) -> Status {
        const Node* child = TRY(observed_child(*fact.node, claim.name));
        // Compares just the identity: a node that changed but kept its identity still passes,
        // while an unbound name fails.
        return binding_holds(child != nullptr && child->identity == claim.identity);
      },
      [&](const EntrySnapshot& expected) -> Status {
        if (!snapshot_matches(expected, fact.node.get(), fact.observer_id)) {
          return fail("EAGAIN: observed inode changed");
        }
        return {};
      },
  };
  return std::visit(validate, fact.claim);
}

Result<AtomicGuard> lock_and_validate_observations(MemoryStorage& acting,
                                                   std::span<const Observation> observations,
                                                   const OperationContext& context) {
  TRY(begin_operation(context));
  AtomicGuard guard = TRY(lock_storages(acting, observations));
  // Waiting for the locks can take long, and the context may have ended meanwhile.
  TRY(begin_operation(context));
  for (const Observation& observation : observations) {
    // A fact counts only as long as the file system that observed it exists, even if its claim
    // would still hold.
    if (observation.fact().observer_destroyed->is_cancelled())
      return fail("EBADF: observed filesystem destroyed");
    TRY(validate_observation(observation.fact()));
  }
  return guard;
}

Result<AtomicGuard> lock_and_validate_observations(MemoryStorage& acting, const MutationRequest& request,
                                                   const std::optional<BackupSpec>& backup) {
  if (!backup) return lock_and_validate_observations(acting, request.observations, request.context);
  // Works on a copy, since the request is const. As checking stops at the first failure, a stale
  // observation of the request is reported before one of the backup.
  std::vector<Observation> observations = request.observations;
  const std::vector<Observation>& more = backup->preconditions.observations;
  observations.insert(observations.end(), more.begin(), more.end());
  return lock_and_validate_observations(acting, observations, request.context);
}

}  // namespace vexa::vfs
