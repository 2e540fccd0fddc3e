// Observations, and cleanup leases as the mount sees them.
#include "base/overloaded.h"
#include "base/utf8.h"
#include "vfs/memory/atomic_step.h"
#include "vfs/memory/guards.h"
#include "vfs/memory/memory_file_system.h"
#include "vfs/memory/tree_cleanup.h"

namespace vexa::vfs {
namespace {

// What the kinds of target have in common: the inode a claim is about, and the claim, so that
// observe_binding treats them alike.
struct Subject {
  InodeRef inode;
  ObservedFact::Claim claim;
};

Status check_observed_name(std::string_view name) {
  TRY(validate_name(name));
  if (!is_valid_utf8(name)) return fail("ENOTSUP: memory names require UTF-8");
  return {};
}

// Needs the session locked, since a retained ancestor's child is looked up in its inode table.
Result<Subject> subject_of(const MemorySession& session, const ObservationTarget& target) {
  const auto describe = Overloaded{
      [](const RequestGuard& entry) -> Result<Subject> {
        TRY(check_observed_name(entry.name));
        return Subject{entry.parent, ObservedFact::EntryIs{entry.name, entry.expected}};
      },
      [&](const RetainedAncestor& binding) -> Result<Subject> {
        TRY(check_observed_name(binding.name));
        const Node* child = TRY(session.resolve_inode(binding.node));
        // Claims the node's identity rather than its inode number, because the number means
        // something only while this session keeps the inode.
        return Subject{binding.parent, ObservedFact::NameLeadsTo{binding.name, child->identity}};
      },
      [](const InodeState& state) -> Result<Subject> {
        return Subject{state.inode, state.expected};
      },
  };
  return std::visit(describe, target);
}

// Null if it is not there. The registry is unlocked again before the caller can touch the lease.
Result<std::shared_ptr<MemoryTreeCleanup>> find_lease(CleanupRegistry& registry, const TreeCleanup& wanted) {
  const auto leases = TRY(registry.lock());
  for (const auto& [id, lease] : *leases) {
    // Compares addresses, so a lease that this registry does not hold is not found, whatever its
    // id.
    if (lease.get() == &wanted) return lease;
  }
  return nullptr;
}

}  // namespace

// Checks the claim before handing it out, so an Observation starts from something that was true
// under the lock. The fact holds its node, which therefore outlives the inode's retirement.
Result<Observation> MemoryFileSystem::observe_binding(const ObservationTarget& target) {
  const auto session = TRY(lock_session());
  Subject subject = TRY(subject_of(*session, target));
  Node* node = TRY(session->resolve_inode(subject.inode));
  if (node->in_device_namespace) return fail("ENOTSUP: device atomic observation unavailable");
  ObservedFact fact{storage_, id_, destroyed_, hold(*node), std::move(subject.claim)};
  // Taken after the session's lock, the order that the other methods here follow as well.
  const auto tree = TRY(storage_->read_lock());
  TRY(validate_observation(fact));
  return Observation(std::make_shared<const ObservedFact>(std::move(fact)));
}

// Passes the mutation through the observation and guard checks under both locks, and changes
// nothing itself.
Status MemoryFileSystem::verify_observations(const MutationRequest& mutation) {
  const auto session = TRY(lock_session());
  const AtomicGuard tree = TRY(lock_and_validate_observations(*storage_, mutation));
  return check_request_guards(*session, mutation);
}

// The caller holds the locks of the session and the registry and passes a bound slot. The same id
// is the key in the registry and the one by which the lease later unregisters itself. The registry
// owns the lease, while the lease takes the registry as a weak pointer, so the two do not keep
// each other alive.
std::shared_ptr<MemoryTreeCleanup> MemoryFileSystem::lease_entry(MemorySession& session,
                                                                 CleanupRegistry::Leases& registry,
                                                                 const Slot& slot,
                                                                 std::shared_ptr<OwnedOutput> owned_output) {
  const std::uint64_t id = session.next_number();
  return registry[id] =
             std::make_shared<MemoryTreeCleanup>(id, storage_, cleanups_, slot, std::move(owned_output));
}

// Leases an existing directory for later removal. The locks are taken in the order session,
// storage, registry, and all three are held while the lease is made, so the entry that was checked
// is the entry that is leased.
Result<std::shared_ptr<TreeCleanup>> MemoryFileSystem::create_tree_cleanup(InodeRef parent,
                                                                           std::string_view name,
                                                                           InodeRef directory,
                                                                           const MutationRequest& mutation) {
  const auto session = TRY(lock_session());
  const AtomicGuard tree = TRY(lock_and_validate_observations(*storage_, mutation));
  const Slot slot = TRY(guard_device_namespace(*session, *tree, parent, name, mutation));
  const Node* node = TRY(session->resolve_inode(directory));
  // The name and the inode come separately from the caller and must still meet in one node. An
  // unbound name gives null and fails here too.
  if (slot.bound() != node) return fail("EAGAIN: cleanup entry changed");
  if (!node->is_directory()) return fail("ENOTDIR: tree cleanup needs a directory");
  const auto cleanups = TRY(cleanups_->lock());
  // Without an owned output, cleanup compares only the node's identity, so changes inside the
  // directory do not spoil the lease.
  return lease_entry(*session, *cleanups, slot, nullptr);
}

// Accepts a lease only if this mount's registry holds it, it was made for this very node and it
// has not been closed.
Status MemoryFileSystem::check_cleanup_lease(const TreeCleanup& lease, InodeRef inode,
                                             const OperationContext& context) {
  TRY(begin_operation(context));
  const auto session = TRY(lock_session());
  const Node* node = TRY(session->resolve_inode(inode));
  const auto found = TRY(find_lease(*cleanups_, lease));
  // Takes the lease's own lock, which a closing lease holds while it unregisters. The registry
  // must therefore be unlocked by now, or the two could wait for each other.
  if (!found || !found->is_live_for(node->identity)) return fail("EAGAIN: foreign or retired cleanup lease");
  return {};
}

}  // namespace vexa::vfs
