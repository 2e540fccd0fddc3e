// Making files, directories and symbolic links.
#include "vfs/memory/atomic_step.h"
#include "vfs/memory/guards.h"
#include "vfs/memory/memory_file_system.h"
#include "vfs/memory/mode_restore.h"
#include "vfs/memory/tree_cleanup.h"

namespace vexa::vfs {
namespace {

// Shared by the exclusive create, mkdir and symlink, so a taken name gives the same text from
// each.
Failure entry_exists() { return fail("EEXIST: entry already exists"); }

// Picks the outcome from what the name is bound to, without changing anything. The order of tests
// fixes which error wins: an exclusive request on a bound name gives EEXIST even for a symlink or
// directory, and only then do the kind and the permissions count.
Result<CreateOutcome> decide_outcome(const Node* bound, const CreateRequest& request) {
  if (bound == nullptr) return CreateOutcome::Created;
  if (is_exclusive(request.disposition)) return entry_exists();
  if (bound->kind == NodeKind::Symlink) return fail("ELOOP: create does not follow symlinks");
  if (bound->is_directory()) return fail("EISDIR: expected a regular file");
  const bool truncates = request.disposition == Disposition::Truncate;
  // Truncating needs the write bit whatever the access mode. A ReadOnly request with Truncate
  // therefore asks for read and write, while the same request without it asks for read alone.
  if (!bound->permits(permissions_for(request.access_mode) | (truncates ? mode_bits::write : 0))) {
    return fail("EACCES: file access denied");
  }
  return truncates ? CreateOutcome::Truncated : CreateOutcome::Opened;
}

// Runs each step that can fail before `bind`, so a refused charge, a lack of inode room or a
// failed allocation leaves the name unbound.
Status create_file_node(Tree& tree, const Slot& slot, std::uint32_t permissions) {
  LedgerReservation name = TRY(tree.reserve_node_charge(slot));
  TRY(tree.check_inode_room());
  auto file = TRY(tree.new_file(permissions));
  // Read out beforehand because `file` is moved from in the `bind` call, and the order in which
  // arguments are evaluated is not fixed.
  const Timestamp born = file->times.birth;
  tree.bind(slot, std::move(file), std::move(name), born);
  return {};
}

// Cannot report failure, so the caller must have finished its checks first. A file that is already
// empty still gets a new modification time.
void truncate(File& file) {
  file.replace_content({});
  file.stamp_modification(wall_clock());
}

// Turns the retained ancestors into slots, in the order of the request. One that no longer
// resolves fails the whole call, so mkdir asks for them before it changes the tree.
Result<std::vector<Slot>> ancestor_slots(const MemorySession& session, const MutationRequest& request) {
  std::vector<Slot> slots;
  slots.reserve(request.retained_ancestors.size());
  for (const RetainedAncestor& ancestor : request.retained_ancestors) {
    slots.push_back(TRY(resolve_parent_and_name(session, ancestor.parent, ancestor.name)));
  }
  return slots;
}

}  // namespace

// Takes the session lock, then the storage, then the cleanup registry, and decides the outcome
// before touching the tree. Created, Truncated and Opened then share the same tail, which
// registers the lookup and opens a handle.
Result<CreateReply> MemoryFileSystem::create(InodeRef parent, std::string_view name,
                                             const CreateRequest& request) {
  const auto session = TRY(lock_session());
  const AtomicGuard tree = TRY(lock_and_validate_observations(*storage_, request.mutation));
  // With OpenOrCreate, a name that is already bound asks only search permission of its parent; a
  // new name asks for write as well.
  const Slot slot =
      TRY(guard_device_namespace(*session, *tree, parent, name, request.mutation, NameUse::OpenOrCreate));
  TRY(check_entry_precondition(*session, slot.bound(), request.precondition));
  TRY(check_permission_bits(request.mode, "EINVAL: invalid creation mode"));
  CreateReply reply{.outcome = TRY(decide_outcome(slot.bound(), request))};
  const auto cleanups = TRY(cleanups_->lock_if(request.cleanup_lease));
  // Reserved ahead of the change, so that a refusal here leaves neither a new file nor an emptied
  // one behind.
  LedgerReservation handle_charge = TRY(tree->ledger().reserve_metadata_unit());

  if (reply.outcome == CreateOutcome::Created) {
    TRY(create_file_node(*tree, slot, request.mode.value_or(default_file_permissions)));
  } else if (reply.outcome == CreateOutcome::Truncated) {
    // The slot holds a regular file here: `decide_outcome` has refused symlinks and directories,
    // and the namespace guard has refused device entries.
    truncate(*slot.bound_file());
  }
  // The slot is bound in all three outcomes by now, since a Created one was filled just above. It
  // must be looked up again rather than taken from before the creation.
  reply.entry = TRY(session->register_lookup(*slot.bound()));
  FileHandle handle{reply.entry.inode.number, slot.bound(), request.access_mode, std::move(handle_charge)};
  if (cleanups) {
    // The handle and the lease share this one object. Writes through the handle record the file's
    // new revision in it, so the lease sees them too. It has to be set before the handle is moved
    // into the session.
    handle.owned_output = std::make_shared<OwnedOutput>(slot);
    reply.lease = lease_entry(*session, **cleanups, slot, handle.owned_output);
  }
  reply.handle = session->add_handle(std::move(handle));
  return reply;
}

// Makes a file that is bound to no name. The directory serves only to decide whether the caller
// may create there; no child is added to it.
Result<AnonymousFile> MemoryFileSystem::create_anonymous(InodeRef directory, std::uint32_t mode,
                                                         const OperationContext& context) {
  const auto session = TRY(lock_session());
  Node* place = TRY(session->resolve_inode(directory));
  TRY(begin_operation(context));
  const auto tree = TRY(storage_->write_lock());
  // Only the check matters, so the returned pointer is dropped: a node that is no directory gives
  // ENOTDIR, a removed directory ENOENT.
  TRY(attached_directory(*place));
  TRY(check_permission_bits(mode, "EINVAL: invalid anonymous file mode"));
  if (!place->permits(mode_bits::write | mode_bits::search)) return fail("EACCES: anonymous creation denied");
  if (place->in_device_namespace) return fail("ENOTSUP: anonymous device files unavailable");
  LedgerReservation charge = TRY(tree->ledger().reserve_metadata_unit());
  TRY(tree->check_inode_room());

  const auto file = TRY(tree->new_file(mode));
  file->born_anonymous = true;
  file->nameless_slot.set(1);
  const LookupEntry entry = TRY(session->register_lookup(*file));
  // The handle is ReadWrite whatever `mode` says, as the file's own bits are not tested here. A
  // mode of 0 still yields a handle that can read and write.
  return AnonymousFile{entry, session->add_handle(FileHandle{entry.inode.number, file.get(),
                                                             AccessMode::ReadWrite, std::move(charge)})};
}

// Everything that can refuse the directory itself, including both registry locks, comes before
// `bind`. The leases are entered only after the new directory has its lookup entry.
Result<MkdirReply> MemoryFileSystem::mkdir(InodeRef parent, std::string_view name,
                                           const MkdirRequest& request) {
  const auto session = TRY(lock_session());
  const AtomicGuard tree = TRY(lock_and_validate_observations(*storage_, request.mutation));
  const Slot slot = TRY(guard_device_namespace(*session, *tree, parent, name, request.mutation));
  TRY(check_entry_precondition(*session, slot.bound(), request.precondition));
  // An empty optional compares less than any value, so the larger of the two stands for both. With
  // no mode and a restore mode of 0700, 0700 is checked; with both empty, the check passes.
  TRY(check_permission_bits(std::max(request.mode, request.restore_mode), "EINVAL: invalid directory mode"));
  if (slot.bound() != nullptr) return entry_exists();
  TRY(tree->check_inode_room());
  // The test is for presence, not value, so a restore mode of 0 also resolves the ancestors.
  const std::vector<Slot> ancestors =
      request.restore_mode ? TRY(ancestor_slots(*session, request.mutation)) : std::vector<Slot>();
  // Mode restores are locked before cleanups. Keep one order wherever both are held, or two
  // operations could wait for each other.
  const auto mode_restores = TRY(mode_restores_->lock_if(request.restore_mode.has_value()));
  const auto cleanups = TRY(cleanups_->lock_if(request.cleanup_lease));
  LedgerReservation name_reservation = TRY(tree->reserve_node_charge(slot));
  const auto directory = TRY(tree->new_directory(request.mode.value_or(all_permissions)));

  // The pointer is copied, not moved, because the lookup and the mode-restore lease below still
  // use `directory`.
  tree->bind(slot, directory, std::move(name_reservation), directory->times.birth);
  MkdirReply reply{.entry = TRY(session->register_lookup(*directory))};
  // The mode-restore lease takes its id before the cleanup lease does.
  if (mode_restores) {
    const std::uint64_t id = session->next_number();
    const auto lease = std::make_shared<MemoryModeRestore>(id, storage_, mode_restores_, *directory,
                                                           ancestors, *request.restore_mode);
    (*mode_restores)->emplace(id, lease);
    reply.mode_restore = lease;
  }
  // A directory has no written output to follow, hence the null.
  if (cleanups) reply.cleanup = lease_entry(*session, **cleanups, slot, nullptr);
  return reply;
}

// The target is checked before the name is tested for being taken, so a bad target is reported
// even where an entry exists. The link stays unreachable by name until `bind`, after the last
// check on the tree.
Result<LookupEntry> MemoryFileSystem::symlink(InodeRef parent, std::string_view name, std::string_view target,
                                              const MutationRequest& mutation) {
  const auto session = TRY(lock_session());
  const AtomicGuard tree = TRY(lock_and_validate_observations(*storage_, mutation));
  const Slot slot = TRY(guard_device_namespace(*session, *tree, parent, name, mutation));
  TRY(tree->check_symlink_target(target));
  if (slot.bound() != nullptr) return entry_exists();
  TRY(tree->check_inode_room());
  const auto link = TRY(tree->new_symlink(all_permissions, target));
  LedgerReservation name_reservation = TRY(tree->reserve_node_charge(slot));
  tree->bind(slot, link, std::move(name_reservation), link->times.birth);
  return session->register_lookup(*link);
}

}  // namespace vexa::vfs
