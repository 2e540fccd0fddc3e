// Hard links.
#include <algorithm>
#include <map>

#include "vfs/memory/atomic_step.h"
#include "vfs/memory/backup.h"
#include "vfs/memory/guards.h"
#include "vfs/memory/memory_file_system.h"

namespace vexa::vfs {
namespace {

Status check_linkable_name(const MemorySession& session, const Tree& tree, InodeRef parent,
                           std::string_view name) {
  const Slot slot = TRY(resolve_parent_and_name(session, parent, name));
  TRY(check_outside_device_namespace(slot, "ENOTSUP: device namespace hard links unavailable"));
  return tree.check_namespace_path_limit(slot.parent->child_extent(name));
}

// A node that still has a name passes once directories and devices are ruled out. The later tests
// concern nodes without names: only a file may get a name again, and only if it is pinned or was
// born anonymous.
Status check_link_source(const InodeEntry& source) {
  const Node& node = *source.node;
  if (node.is_directory()) return fail("EPERM: directory hardlinks are forbidden");
  if (node.kind == NodeKind::Device) return fail("ENOTSUP: device hardlinks unavailable");
  if (node.names > 0) return {};
  const File* file = TRY(required(node.as<File>(), "ENOENT: cannot resurrect an unlinked symlink"));
  if (source.pins == 0 && !file->born_anonymous) return fail("ENOENT: cannot resurrect an unlinked file");
  return {};
}

// The files that the link deprives of their last name but that stay, and so keep counting as inodes.
std::uint64_t count_orphans(const Node& source, const Slot& target,
                            const std::optional<BackupTarget>& backup) {
  // Grouped by file, because the backup name and the destination may be bound to the same one. A
  // file with two names that loses both here has a count of 2, equal to its `names`, and is one
  // orphan. Counted per name, neither loss would look like the last.
  std::map<const File*, std::uint64_t> lost_names;
  if (backup) ++lost_names[backup->slot.bound_file()];
  if (!backup || !backup->move_replaced) ++lost_names[target.bound_file()];
  return std::ranges::count_if(lost_names, [&](const auto& entry) {
    // A null key stands for a slot that gave no file. The source is left out because this link
    // gives it a name.
    const auto [file, lost] = entry;
    return file != nullptr && file != &source && file->names == lost && file->is_held();
  });
}

Status install_link(Tree& tree, Node& source, const Slot& target, const std::optional<BackupTarget>& backup) {
  // What the link frees. A source without names already counts as an inode, and its new name takes
  // over that count; a bound destination gives up the name it had. A nameless source over a bound
  // destination thus frees 2 and needs 1 for the new name.
  const std::uint64_t released = (source.names == 0 ? 1 : 0) + (target.bound() != nullptr ? 1 : 0);
  TRY(tree.check_inode_room(1, released));
  std::optional<BackupPlan> plan = TRY(create_backup_inode(tree, target, backup));
  LedgerReservation name = TRY(tree.reserve_node_charge(target));

  // The whole bill, now: once the destination is gone, nothing may fail.
  const std::uint64_t backup_names = backup && backup->slot.bound() == nullptr ? 1 : 0;
  // Linking a named source over a bound destination, with the backup going to an unbound name,
  // asks for 2 plus any orphans against 1 released.
  TRY(tree.check_inode_room(1 + backup_names + count_orphans(source, target, backup), released));

  const Timestamp now = wall_clock();
  source.stamp_change(now);
  install_published_entry(tree, target, hold(source), std::move(name), std::move(plan), now);
  return {};
}

}  // namespace

Status MemoryFileSystem::link(InodeRef parent, std::string_view name, InodeRef new_parent,
                              std::string_view new_name, const OperationContext& context) {
  TRY(begin_operation(context));
  const auto session = TRY(lock_session());
  const auto tree = TRY(storage_->read_lock());
  TRY(check_linkable_name(*session, *tree, parent, name));
  return check_linkable_name(*session, *tree, new_parent, new_name);
}

Result<LookupEntry> MemoryFileSystem::atomic_link(InodeRef source, InodeRef parent, std::string_view name,
                                                  const AtomicLinkRequest& request) {
  const auto session = TRY(lock_session());
  const InodeEntry* entry = TRY(session->resolve_entry(source));
  Node& node = *entry->node;
  const AtomicGuard tree =
      TRY(lock_and_validate_observations(*storage_, request.preconditions, request.backup));
  const Slot target = TRY(guard_device_namespace(*session, *tree, parent, name, request.preconditions));
  TRY(check_link_source(*entry));
  TRY(check_entry_precondition(*session, target.bound(), request.destination));
  // Only a destination given as a snapshot allows an existing entry to be replaced. With any other
  // precondition a bound destination ends in EEXIST below, even if it is the source itself.
  const bool replacing = std::holds_alternative<EntrySnapshot>(request.destination);
  const auto backup = TRY(check_backup_target(*session, *tree, target, replacing, request.backup));
  if (backup && backup->slot.bound() == &node) return fail("EINVAL: backup would overwrite hardlink source");
  if (const Node* replaced = target.bound()) {
    if (!replacing) return fail("EEXIST: hardlink destination exists");
    if (replaced->is_directory()) return fail("EISDIR: hardlink destination is a directory");
  }
  // If the destination is already a name of the source and no backup is asked for, the link exists
  // and the tree stays as it is. The lookup is still registered, so the caller gets the same kind
  // of reply either way.
  if (backup || target.bound() != &node) TRY(install_link(*tree, node, target, backup));
  return session->register_lookup(node);
}

}  // namespace vexa::vfs
