// Removing and moving names.
#include "vfs/memory/atomic_step.h"
#include "vfs/memory/guards.h"
#include "vfs/memory/memory_file_system.h"

namespace vexa::vfs {
namespace {

Status check_not_directory(const Node& node) {
  if (node.is_directory()) return fail("EISDIR: cannot unlink a directory");
  return {};
}

Status check_empty_directory(const Node& node) {
  const Directory* directory = TRY(required(node.as<Directory>(), "ENOTDIR: expected a directory"));
  if (!directory->children.empty()) return fail("ENOTEMPTY: directory not empty");
  return {};
}

// As in POSIX, a directory may replace only an empty directory, and anything else may replace only
// what is not a directory.
Status check_replaceable(const Node& source, const Node& replaced) {
  if (!source.is_directory()) {
    if (replaced.is_directory()) return fail("EISDIR: illegal operation on a directory");
    return {};
  }
  if (!replaced.is_directory()) return fail("ENOTDIR: not a directory");
  return check_empty_directory(replaced);
}

// The path of `source`, and of all that is below it, must be within the limits after the move.
Status check_moved_paths(const Tree& tree, const Node& source, const Slot& destination) {
  // An explicit stack, so a deep tree cannot exhaust the call stack. Each extent is built from
  // that of the parent at its new place, before anything moves: taking `/a` with a child `b` to
  // `/x/y` checks `/x/y` and then `/x/y/b`.
  std::vector<std::pair<const Node*, PathExtent>> pending = {
      {&source, destination.parent->child_extent(destination.name)}};
  while (!pending.empty()) {
    // A copy, since the element is popped and the vector may reallocate while children are added.
    const auto [node, extent] = pending.back();
    pending.pop_back();
    TRY(tree.check_namespace_path_limit(extent));
    if (const auto* directory = node->as<Directory>()) {
      for (const auto& [name, child] : directory->children)
        pending.emplace_back(child.node.get(), extent.with(name));
    }
  }
  return {};
}

Status move_entry(Tree& tree, const Slot& from, const Slot& to) {
  // A name that is bound has its charge; otherwise the old one is adjusted, so that a move needs no second
  // unit.
  const std::uint64_t charge = name_charge(to.name);
  const bool is_new = to.bound() == nullptr;
  // If the old name is charged 40 bytes and the new one 55, 15 are missing: they are charged first
  // and resize() then merges them. From 40 to 25 nothing is missing, and resize() gives back 15.
  const std::uint64_t missing = is_new ? saturating_sub(charge, name_charge(from.name)) : 0;
  // The last step that can fail. It comes before the unbinding, so running out of room leaves the
  // entry under its old name.
  LedgerReservation growth = TRY(tree.ledger().charge({.bytes = missing}));
  const Timestamp now = wall_clock();
  // The binding carries both the node and its charge, so the node stays owned while it has no
  // place in the tree.
  Binding moved = tree.unbind(from, now);
  if (is_new) moved.charge.resize(std::move(growth), charge);
  tree.bind(to, std::move(moved.node), std::move(moved.charge), now);
  return {};
}

}  // namespace

Result<std::optional<RemoveReply>> MemoryFileSystem::remove_entry(InodeRef parent, std::string_view name,
                                                                  const RemoveRequest& request,
                                                                  Status (*check_kind)(const Node&)) {
  const auto session = TRY(lock_session());
  const AtomicGuard tree = TRY(lock_and_validate_observations(*storage_, request.mutation));
  const Slot slot = TRY(guard_device_namespace(*session, *tree, parent, name, request.mutation));
  // Tested before the entry is required to exist, so a caller whose snapshot no longer matches
  // gets EAGAIN rather than ENOENT.
  if (request.expected && !snapshot_matches(*request.expected, slot.bound(), id_)) {
    return fail("EAGAIN: removal revision changed");
  }
  Node* node = TRY(required(slot.bound(), "ENOENT: missing entry"));
  TRY(check_kind(*node));
  if (!request.want_reply) {
    tree->unbind(slot);
    return std::optional<RemoveReply>();
  }
  // Registered while the name is still bound: if this fails, nothing has been removed. The session
  // then has an entry for the node while its attributes are read below.
  const InodeRef inode = TRY(session->register_lookup(*node)).inode;
  tree->unbind(slot);
  // Read after the unbinding, so both the node and its parent are reported as the removal left
  // them.
  RemoveReply reply{{inode, node_attributes(*node, id_)}, {parent, node_attributes(*slot.parent, id_)}};
  // Balances the registration above; the caller has no lookup to give back for this reply.
  TRY(session->forget(inode, 1));
  return std::optional(std::move(reply));
}

Result<std::optional<RemoveReply>> MemoryFileSystem::unlink(InodeRef parent, std::string_view name,
                                                            const RemoveRequest& request) {
  return remove_entry(parent, name, request, check_not_directory);
}

Result<std::optional<RemoveReply>> MemoryFileSystem::rmdir(InodeRef parent, std::string_view name,
                                                           const RemoveRequest& request) {
  return remove_entry(parent, name, request, check_empty_directory);
}

Status MemoryFileSystem::remove_tree(InodeRef parent, std::string_view name,
                                     const TreeRemovalRequest& request) {
  const auto session = TRY(lock_session());
  const AtomicGuard tree = TRY(lock_and_validate_observations(*storage_, request.mutation));
  const Slot slot = TRY(guard_device_namespace(*session, *tree, parent, name, request.mutation));
  if (!snapshot_matches(request.expected, slot.bound(), id_))
    return fail("EAGAIN: tree removal revision changed");
  if (!slot.bound()->is_directory()) return fail("ENOTDIR: expected a directory");
  // The children need no check of their own, since the whole subtree goes with the name.
  return tree->remove_with_descendants(slot);
}

Status MemoryFileSystem::rename(InodeRef parent, std::string_view name, InodeRef new_parent,
                                std::string_view new_name, const RenameRequest& request) {
  const auto session = TRY(lock_session());
  const AtomicGuard tree = TRY(lock_and_validate_observations(*storage_, request.mutation));
  const Slot from = TRY(guard_device_namespace(*session, *tree, parent, name, request.mutation));
  const Slot to = TRY(guard_device_namespace(*session, *tree, new_parent, new_name, request.mutation));
  const Node* source = TRY(required(from.bound(), "ENOENT: missing rename source"));
  const Node* replaced = to.bound();
  // Comes before the test for the same node, so a move onto another name of the source is refused
  // as well when replacing is forbidden.
  if (replaced != nullptr && request.no_replace) return fail("EEXIST: file already exists");
  // Two names of one node, or a name moved onto itself. POSIX has rename succeed here and keep
  // both names.
  if (replaced == source) return {};
  // Moving `/a` to `/a/b/c` would make the directory its own descendant and cut the subtree off
  // from the root.
  if (to.parent->is_within(*source)) return fail("EINVAL: invalid argument");
  if (replaced != nullptr) TRY(check_replaceable(*source, *replaced));
  // The whole subtree is checked up front, because move_entry() looks only at the charge for the
  // name.
  TRY(check_moved_paths(*tree, *source, to));
  return move_entry(*tree, from, to);
}

}  // namespace vexa::vfs
