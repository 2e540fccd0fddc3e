// Lookups, attributes and permissions.
#include "vfs/memory/atomic_step.h"
#include "vfs/memory/guards.h"
#include "vfs/memory/memory_file_system.h"
#include "vfs/memory/tree_cleanup.h"

namespace vexa::vfs {
namespace {

constexpr std::uint32_t full_access_mask = access_mask::read | access_mask::write | access_mask::search;
// Moves an access mask up to the owner's bits of the mode: 4 becomes 0400 in octal. Group and
// other bits play no part in the check.
constexpr int owner_shift = 6;

// Sizes must stay exact in a double, which is how hosts carry them.
constexpr std::uint64_t max_exact_size = (std::uint64_t{1} << 53) - 1;

// The sum is checked for overflow before it meets the file size limit. An append of nothing still
// passes through the size and budget checks, but skips the one for growing content.
Status check_append_room(const Tree& tree, const File& file, std::uint64_t added) {
  const std::uint64_t size = TRY(required(checked_add(file.size(), added), "EFBIG: append size overflow"));
  if (!tree.check_file_size(size)) return fail("EFBIG: file size budget exceeded");
  TRY(tree.check_byte_budget(added));
  return added == 0 ? Status() : tree.check_content_growth_room(file, size);
}

// The name that would be created is not known here, so this tests the least that a new file needs.
// Creating one with a longer name may still fail.
Status check_new_file_room(const Tree& tree, std::uint64_t size) {
  if (size > max_file_offset) return fail("EFBIG: file too large");
  TRY(tree.check_inode_room());
  TRY(tree.check_byte_budget(size));
  // The node, and the shortest of names.
  return tree.ledger().check_room({.bytes = size + name_charge("a"), .units = 2});
}

// A node, and the handle that it was named through, if any.
struct Target {
  Node* node = nullptr;
  FileHandle* handle = nullptr;
};

// With a handle, the node is the one that the handle has open. Both pointers are plain and own
// nothing, so they are used while the caller keeps the session locked.
Result<Target> resolve_target(MemorySession& session, InodeRef inode, std::optional<HandleRef> handle) {
  if (!handle) return Target{.node = TRY(session.resolve_inode(inode))};
  FileHandle* open = TRY(session.resolve_file_handle(inode, *handle));
  return Target{open->node, open};
}

Result<NodeAttributes> current_attributes(MemoryStorage& storage, const Target& target, std::uint64_t id) {
  // A handle with a snapshot answers with the attributes stored in it, whatever has happened to
  // the node since, and needs no storage lock.
  if (target.handle != nullptr && target.handle->snapshot) return target.handle->snapshot->attributes;
  const auto tree = TRY(storage.read_lock());
  return node_attributes(*target.node, id);
}

Status resize(Tree& tree, const Target& target, std::uint64_t size) {
  TRY(check_signed_offset(size));
  if (size > max_exact_size) return fail("EFBIG: size exceeds shared memory representation");
  if (target.node->is_directory()) return fail("EISDIR: cannot resize a directory");
  File* file = TRY(required(target.node->as<File>(), "EINVAL: cannot resize a symlink"));
  // Without a handle the file's present mode decides. With one, the access mode it was opened with
  // decides, so a writable handle can still resize a file that has become read-only.
  if (target.handle == nullptr) {
    if (!file->permits(mode_bits::write)) return fail("EACCES: inode resize denied");
  } else if (target.handle->access_mode == AccessMode::ReadOnly) {
    return fail("EBADF: resize needs captured write access");
  }
  return tree.resize_content(*file, size);
}

// The steps that can fail come before the mode and times are set. The resize runs before the new
// mode applies, so one request can set a size and also take away write permission. Requested times
// are set after the resize and therefore stand. The change time is always the clock's, and
// stamping it advances the revision.
Status apply_change(Tree& tree, const Target& target, const AttributeChange& change) {
  Node& node = *target.node;
  if (change.owner || change.group) return fail("ENOTSUP: ownership changes unavailable");
  TRY(check_permission_bits(change.mode, "EINVAL: invalid inode mode"));
  if (node.in_device_namespace) return fail("ENOTSUP: device metadata mutation unavailable");
  if (change.size) TRY(resize(tree, target, *change.size));
  if (change.mode) node.set_permissions(*change.mode);
  node.set_times(change.access_time, change.modification_time);
  node.stamp_change(wall_clock());
  return {};
}

}  // namespace

Result<LookupEntry> MemoryFileSystem::lookup(InodeRef parent, std::string_view name,
                                             const OperationContext& context) {
  // The session is locked before the storage, as in the other operations here that take both.
  // Taking them the other way round in one place could deadlock.
  const auto session = TRY(lock_session());
  Node* node = TRY(session->resolve_inode(parent));
  TRY(begin_operation(context));
  const auto tree = TRY(storage_->read_lock());
  const Directory* directory = TRY(attached_directory(*node));
  TRY(validate_name(name));
  if (!directory->permits(mode_bits::search)) return fail("EACCES: directory search denied");
  // This comes after the permission check, so a caller without search permission gets EACCES even
  // if the name is not valid UTF-8.
  TRY(check_utf8_name(name));
  // The entry is registered while the tree is still locked, because the pointer from find() does
  // not keep the node alive.
  return session->register_lookup(*TRY(required(directory->find(name), "ENOENT: missing entry")));
}

Status MemoryFileSystem::forget(InodeRef inode, std::uint64_t count) {
  return TRY(lock_session())->forget(inode, count);
}

Result<std::optional<NodeIdentity>> MemoryFileSystem::inode_identity(InodeRef inode,
                                                                     const OperationContext& context) {
  const auto session = TRY(lock_session());
  TRY(begin_operation(context));
  return std::optional(TRY(session->resolve_inode(inode))->identity);
}

Status MemoryFileSystem::access(InodeRef inode, std::uint32_t mask, std::optional<std::uint64_t> write_size,
                                const OperationContext& context) {
  const auto session = TRY(lock_session());
  const Node* node = TRY(session->resolve_inode(inode));
  TRY(begin_operation(context));
  // A write size is accepted only together with the write bit.
  if (mask > full_access_mask || (write_size && (mask & access_mask::write) == 0)) {
    return fail("EINVAL: invalid access mask");
  }
  const auto tree = TRY(storage_->read_lock());
  if (!node->permits(mask << owner_shift)) return fail("EACCES: access denied");
  // A write size asks whether that many more bytes would fit: as an append if the node is a file,
  // as a new file if it is a directory. Other nodes need only the permission.
  if (!write_size || node->in_device_namespace) return {};
  if (const auto* file = node->as<File>()) return check_append_room(*tree, *file, *write_size);
  return node->is_directory() ? check_new_file_room(*tree, *write_size) : Status();
}

Result<NodeAttributes> MemoryFileSystem::getattr(InodeRef inode, std::optional<HandleRef> handle,
                                                 const std::optional<EntrySnapshot>& expected,
                                                 const OperationContext& context) {
  const auto session = TRY(lock_session());
  const Target target = TRY(resolve_target(*session, inode, handle));
  TRY(begin_operation(context));
  NodeAttributes attributes = TRY(current_attributes(*storage_, target, id_));
  // A node without a snapshot can never be compared, which is a different error from one that has
  // moved on. If the handle has a snapshot, the comparison is with that and not with the live
  // node.
  if (expected && !attributes.snapshot) return fail("ENOTSUP: retained revision unavailable");
  if (expected && attributes.snapshot != expected) return fail("EAGAIN: retained revision changed");
  return attributes;
}

Result<NodeAttributes> MemoryFileSystem::setattr(InodeRef inode, std::optional<HandleRef> handle,
                                                 const AttributeChange& change,
                                                 const AttributeRequest& request) {
  const auto session = TRY(lock_session());
  const Target target = TRY(resolve_target(*session, inode, handle));
  const AtomicGuard tree = TRY(lock_and_validate_observations(*storage_, request.mutation));
  OwnedOutput* const owned = target.handle != nullptr ? target.handle->owned_output.get() : nullptr;
  // Output owned through this handle must still be as its owner left it before the change may go
  // on.
  if (owned != nullptr) TRY(owned->check_unchanged());
  TRY(check_request_guards(*session, request.mutation));
  if (request.expected && !snapshot_matches(*request.expected, target.node, id_)) {
    return fail("EAGAIN: inode revision changed");
  }
  // An empty change still passes all the guards and returns the attributes, but leaves the times
  // and the revision alone.
  if (change != AttributeChange()) TRY(apply_change(*tree, target, change));
  // Records the revision that this change leaves behind, so that the owner's own change is not
  // taken for someone else's later.
  if (owned != nullptr) owned->revision = target.node->revision;
  return node_attributes(*target.node, id_);
}

Result<std::string> MemoryFileSystem::directory_path(InodeRef inode, const OperationContext& context) {
  const auto session = TRY(lock_session());
  TRY(begin_operation(context));
  Node* node = TRY(session->resolve_inode(inode));
  const auto tree = TRY(storage_->read_lock());
  std::string path = TRY(attached_directory(*node))->path();
  // Asked again once the path is built, so that an operation refused by now returns its error and
  // not the path.
  TRY(begin_operation(context));
  return path;
}

Result<std::string> MemoryFileSystem::readlink(InodeRef inode, const OperationContext& context) {
  const auto session = TRY(lock_session());
  const Node* node = TRY(session->resolve_inode(inode));
  TRY(begin_operation(context));
  // No storage lock is taken, because the target of a link is constant for the life of the node.
  return TRY(required(node->as<Symlink>(), "EINVAL: inode is not a symlink"))->target;
}

}  // namespace vexa::vfs
