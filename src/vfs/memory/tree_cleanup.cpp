/*
 * Carries out cleanup leases: each stands for one name and removes what is bound there, with all
 * below it, if the name still leads to the node it was made for. A lease closes once, by cleanup,
 * by dismissal or at teardown, and the state lock is held throughout. Closing stores the outcome,
 * even a failed one, so a later cleanup repeats that result instead of trying again.
 */
#include "vfs/memory/tree_cleanup.h"

#include "vfs/memory/atomic_step.h"

namespace vexa::vfs {

// The slot must be bound. Holding the parent lets the check below look the name up again even if
// the directory has been removed meanwhile.
OwnedOutput::OwnedOutput(const Slot& slot)
    : parent(hold(*slot.parent)),
      name(slot.name),
      identity(slot.bound()->identity),
      revision(slot.bound()->revision) {}

Status OwnedOutput::check_unchanged() const {
  if (parent->is_detached()) return fail("EAGAIN: owned output parent detached");
  const Node* node = parent->find(name);
  // The identity shows that another node took the name, the revision that the same node was
  // changed.
  if (node == nullptr || node->identity != identity || node->revision != revision) {
    return fail("EAGAIN: owned output changed");
  }
  return {};
}

MemoryTreeCleanup::MemoryTreeCleanup(std::uint64_t id, std::shared_ptr<MemoryStorage> storage,
                                     std::weak_ptr<CleanupRegistry> registry, const Slot& slot,
                                     std::shared_ptr<OwnedOutput> owned_output)
    : id_(id),
      storage_(std::move(storage)),
      registry_(std::move(registry)),
      name_(slot.name),
      identity_(slot.bound()->identity),
      state_(State{.parent = hold(*slot.parent), .owned_output = std::move(owned_output)}) {}

std::string MemoryTreeCleanup::debug_text() const {
  return fmt::format("MemoryTreeCleanup {{ id: {} }}", id_);
}

Status MemoryTreeCleanup::cleanup(std::span<const Observation> observations,
                                  const OperationContext& context) {
  const auto state = TRY(lock_state());
  // Tested before the outcome, because dismissing stores a success that would otherwise read as a
  // finished cleanup.
  if (state->dismissed) return fail("EBADF: cleanup already closed");
  if (state->outcome) return *state->outcome;
  return close(*state, remove_output(*state, observations, context));
}

Status MemoryTreeCleanup::dismiss() {
  const auto state = TRY(lock_state());
  // After a cleanup this returns that cleanup's result and leaves the lease unmarked.
  if (state->outcome) return *state->outcome;
  state->dismissed = true;
  return close(*state, {});
}

Status MemoryTreeCleanup::close_at_teardown() {
  const auto state = TRY(lock_state());
  // An earlier outcome, even a failure, was returned to whoever closed the lease and is not
  // reported again.
  if (state->outcome) return {};
  return close(*state, remove_output(*state, {}, {}));
}

bool MemoryTreeCleanup::is_live_for(const NodeIdentity& identity) {
  if (identity != identity_) return false;
  const auto state = lock_state();
  // A lock that cannot be taken counts as not live.
  return state && !(*state)->outcome;
}

// Looks everything up afresh under the storage's lock, since the entry may have been moved,
// replaced or removed since the lease was made. The storage is unlocked again before close runs.
Status MemoryTreeCleanup::remove_output(const State& state, std::span<const Observation> observations,
                                        const OperationContext& context) {
  const AtomicGuard tree = TRY(lock_and_validate_observations(*storage_, observations, context));
  if (state.parent->is_detached()) return fail("EAGAIN: cleanup parent detached");
  const Slot slot{state.parent.get(), name_};
  const Node* node = TRY(required(slot.bound(), "EAGAIN: cleanup entry removed"));
  if (node->identity != identity_) return fail("EAGAIN: cleanup entry replaced");
  if (state.owned_output && node->revision != state.owned_output->revision) {
    return fail("EAGAIN: owned output revision changed");
  }
  if (!slot.parent->permits(mode_bits::write | mode_bits::search)) {
    return fail("EACCES: cleanup parent mutation denied");
  }
  return tree->remove_with_descendants(slot);
}

// Lets go of the parent, so a closed lease no longer keeps a directory alive. The outcome is
// stored before unregistering, so the lease stays closed even if that step fails; its error is
// then returned instead.
Status MemoryTreeCleanup::close(State& state, const Status& outcome) {
  state.parent.reset();
  state.owned_output.reset();
  state.outcome = outcome;
  TRY(CleanupRegistry::unregister(registry_, id_));
  return outcome;
}

}  // namespace vexa::vfs
