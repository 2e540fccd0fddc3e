/*
 * Sets a directory to a chosen mode once, provided that nothing it relies on has changed.
 * Construction records the directory's mode and what is bound at each ancestor slot; closing
 * compares these under the storage's write lock, which is held until the mode is set. The first
 * close decides the outcome, which later restore() calls repeat.
 */
#include "vfs/memory/mode_restore.h"

namespace vexa::vfs {

MemoryModeRestore::State::State(Directory& leased, const std::vector<Slot>& ancestor_slots)
    : directory(hold(leased)) {
  // Each slot must be bound, as the identity of its node is read here.
  for (const Slot& slot : ancestor_slots)
    ancestors.push_back({hold(*slot.parent), slot.name, slot.bound()->identity});
}

MemoryModeRestore::MemoryModeRestore(std::uint64_t id, std::shared_ptr<MemoryStorage> storage,
                                     std::weak_ptr<ModeRestoreRegistry> registry, Directory& directory,
                                     const std::vector<Slot>& ancestors, std::uint32_t restore_mode)
    : id_(id),
      storage_(std::move(storage)),
      registry_(std::move(registry)),
      expected_mode_(directory.mode),
      restore_mode_(restore_mode),
      state_(directory, ancestors) {}

std::string MemoryModeRestore::debug_text() const {
  return fmt::format("MemoryModeRestore {{ id: {} }}", id_);
}

Status MemoryModeRestore::Ancestor::check_in_place() const {
  if (parent->is_detached()) return fail("EAGAIN: restoration ancestor detached");
  const Node* node = TRY(required(parent->find(name), "EAGAIN: restoration ancestor removed"));
  if (node->identity != identity) return fail("EAGAIN: restoration ancestor replaced");
  if (!parent->permits(mode_bits::search)) return fail("EACCES: restoration ancestor search denied");
  return {};
}

Status MemoryModeRestore::apply(const State& state) {
  const auto tree = TRY(storage_->write_lock());
  for (const Ancestor& ancestor : state.ancestors) TRY(ancestor.check_in_place());
  if (state.directory->mode != expected_mode_) return fail("EAGAIN: restoration mode changed");
  state.directory->set_permissions(restore_mode_);
  state.directory->stamp_change(wall_clock());
  return {};
}

Status MemoryModeRestore::close(bool teardown) {
  const auto state = TRY(state_.lock("EIO: mode restoration state poisoned"));
  if (state->outcome) return teardown ? Status() : *state->outcome;
  // A failure is recorded too, so a restoration refused with EAGAIN is not tried again. The
  // references are dropped next, so that a closed lease that is still held does not keep the nodes
  // alive.
  state->outcome = apply(*state);
  state->directory.reset();
  state->ancestors.clear();
  TRY(ModeRestoreRegistry::unregister(registry_, id_));
  return *state->outcome;
}

}  // namespace vexa::vfs
