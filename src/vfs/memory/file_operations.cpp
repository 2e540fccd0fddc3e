// Open files, and their data.
#include "vfs/memory/atomic_step.h"
#include "vfs/memory/devices.h"
#include "vfs/memory/guards.h"
#include "vfs/memory/memory_file_system.h"
#include "vfs/memory/tree_cleanup.h"

namespace vexa::vfs {
namespace {

// Admission has to match the node in both directions. An ordinary node is refused if the request
// admits devices, and a device is refused if it does not. The device directory is refused either
// way.
Status check_admission(const Node& node, bool admit_device) {
  if (!node.in_device_namespace) {
    if (admit_device) return fail("ENOTSUP: special file admission on ordinary inode");
  } else if (node.is_directory()) {
    return fail("EISDIR: cannot open device directory");
  } else if (!admit_device) {
    return fail("ENOTSUP: character device admission required");
  }
  return {};
}

// The kind of node is judged before its permissions, so a symlink gives ELOOP even if its bits
// would deny access. A directory may be opened ReadOnly; reading bytes through that handle fails
// later, in `read_stored`.
Status check_open_access(const Node& node, AccessMode access_mode) {
  if (node.is_directory() && access_mode != AccessMode::ReadOnly) {
    return fail("EISDIR: cannot open a directory for writing");
  }
  if (node.kind == NodeKind::Symlink) return fail("ELOOP: open does not follow symlinks");
  if (!node.permits(permissions_for(access_mode))) return fail("EACCES: open access denied");
  return {};
}

// Resolves the handle before testing the context, so a bad handle is reported first. The pointer
// belongs to the session, so use it only while the session stays locked.
Result<const FileHandle*> begin_handle_operation(MemorySession& session, InodeRef inode, HandleRef handle,
                                                 const OperationContext& context) {
  const FileHandle* open = TRY(session.resolve_file_handle(inode, handle));
  TRY(begin_operation(context));
  return open;
}

// Serves a regular file or a snapshot of one. A size of 0 returns before the storage lock and
// leaves the access time alone.
Result<Bytes> read_stored(MemoryStorage& storage, const FileHandle& handle, std::uint64_t offset,
                          std::uint64_t size) {
  File* file = TRY(required(handle.node->as<File>(), "EISDIR: cannot read directory bytes"));
  if (size == 0) return Bytes();
  // A write lock although this is a read, because the access time is stamped.
  const auto tree = TRY(storage.write_lock());
  file->times.access = wall_clock();
  // A snapshot handle reads the content it captured at opening, though the access time above goes
  // to the live file.
  const Content& content = handle.snapshot ? *handle.snapshot->content : *file->content;
  return to_bytes(content.slice(offset, size));
}

// Without an offset the data goes to the end of the file. For a file of 10 bytes, 5 bytes without
// an offset start at 10 and end at 15; with offset 20 they end at 25.
Result<WriteOutcome> write_stored(Tree& tree, const FileHandle& handle, std::optional<std::uint64_t> offset,
                                  ByteView data) {
  File* file = TRY(required(handle.node->as<File>(), "EBADF: expected an open file"));
  // Refuses the write if the output no longer is what the handle last left, before any byte is
  // changed.
  if (handle.owned_output) TRY(handle.owned_output->check_unchanged());
  const std::uint64_t start = offset.value_or(file->size());
  if (!data.empty()) TRY(tree.write_content(*file, start, data));
  // Takes in the revision that this write produced. Without this, the handle's own write would
  // look like a foreign change at the next check.
  if (handle.owned_output) handle.owned_output->revision = file->revision;
  return WriteOutcome{.end_position = start + data.size(), .written = data.size()};
}

}  // namespace

// Checks in a fixed order: the request's guards, then device admission, then the kind and
// permissions of the node. The handle's charge comes last and is moved into the handle.
Result<HandleRef> MemoryFileSystem::open(InodeRef inode, const OpenRequest& request,
                                         const MutationRequest& mutation) {
  const auto session = TRY(lock_session());
  Node* node = TRY(session->resolve_inode(inode));
  // Tested before waiting for the storage, and again inside `check_request_guards` once the
  // storage is locked.
  TRY(begin_operation(mutation.context));
  const AtomicGuard tree = TRY(lock_and_validate_observations(*storage_, mutation));
  TRY(check_request_guards(*session, mutation));
  TRY(check_admission(*node, request.admit_device));
  TRY(check_open_access(*node, request.access_mode));
  LedgerReservation charge = TRY(tree->ledger().reserve_metadata_unit());
  return session->add_handle(FileHandle{inode.number, node, request.access_mode, std::move(charge)});
}

// Opens a regular file for reading as it is now. A read lock is enough, since nothing in the tree
// is changed.
Result<HandleRef> MemoryFileSystem::open_snapshot(InodeRef inode, const OperationContext& context) {
  TRY(begin_operation(context));
  const auto session = TRY(lock_session());
  Node* node = TRY(session->resolve_inode(inode));
  const File* file = TRY(required(node->as<File>(), "ENOTSUP: snapshot opening requires a regular file"));
  const auto tree = TRY(storage_->read_lock());
  TRY(check_open_access(*file, AccessMode::ReadOnly));
  LedgerReservation charge = TRY(tree->ledger().reserve_metadata_unit());
  // Content and attributes are taken under the same lock, so the size that `lseek` reports belongs
  // to the bytes that `read_stored` returns.
  return session->add_handle(FileHandle{inode.number, node, AccessMode::ReadOnly, std::move(charge),
                                        FileSnapshot{file->content, node_attributes(*file, id_)}});
}

Status MemoryFileSystem::check_handle(InodeRef inode, HandleRef handle, const OperationContext& context) {
  const auto session = TRY(lock_session());
  TRY(begin_handle_operation(*session, inode, handle, context));
  return {};
}

// Devices take positioned reads but are neither regular nor seekable; directories have none of the
// three. Only the kind is read, so the storage is not locked.
Result<HandleFeatures> MemoryFileSystem::handle_features(InodeRef inode, HandleRef handle,
                                                         const OperationContext& context) {
  const auto session = TRY(lock_session());
  const NodeKind kind = TRY(begin_handle_operation(*session, inode, handle, context))->node->kind;
  return HandleFeatures{
      .positioned_reads = kind != NodeKind::Directory,
      .regular_file = kind == NodeKind::File,
      .seekable = kind == NodeKind::File,
      .synchronizable = true,
  };
}

// Takes no offset and returns the position that counts as the end: the captured size for a
// snapshot, the current size for a file, `max_file_offset` for a directory and 0 for a device.
Result<std::uint64_t> MemoryFileSystem::lseek(InodeRef inode, HandleRef handle,
                                              const OperationContext& context) {
  const auto session = TRY(lock_session());
  const FileHandle* open = TRY(begin_handle_operation(*session, inode, handle, context));
  // Has to come first, because the node of a snapshot handle is still the live file, whose size
  // may have changed since.
  if (open->snapshot) return open->snapshot->attributes.size;
  const File* file = open->node->as<File>();
  if (file == nullptr) return open->node->is_directory() ? max_file_offset : 0;
  const auto tree = TRY(storage_->read_lock());
  return file->size();
}

Result<std::uint8_t> MemoryFileSystem::handle_status(InodeRef inode, HandleRef handle,
                                                     const OperationContext& context) {
  TRY(check_handle(inode, handle, context));
  return std::uint8_t{0};
}

// Nothing is ever buffered.
Status MemoryFileSystem::flush(InodeRef inode, HandleRef handle, const OperationContext& context) {
  return check_handle(inode, handle, context);
}

Status MemoryFileSystem::fsync(InodeRef inode, HandleRef handle, bool, const OperationContext& context) {
  return check_handle(inode, handle, context);
}

Status MemoryFileSystem::release(InodeRef inode, HandleRef handle, bool) {
  return TRY(lock_session())->release_file_handle(inode, handle);
}

// Stored files are read inside the block with the session locked; only device reads go past it.
Result<Bytes> MemoryFileSystem::read(InodeRef inode, HandleRef handle, std::uint64_t offset,
                                     std::uint64_t size, const OperationContext& context) {
  // Copied out of the node so that nothing owned by the session is used after its lock is
  // released.
  DeviceType device_type{};
  {
    const auto session = TRY(lock_session());
    const FileHandle* open = TRY(session->resolve_file_handle(inode, handle));
    if (open->access_mode == AccessMode::WriteOnly) return fail("EBADF: handle is not readable");
    TRY(begin_operation(context));
    TRY(check_signed_offset(offset));
    const Device* device = open->node->as<Device>();
    if (device == nullptr) return read_stored(*storage_, *open, offset, size);
    device_type = device->type;
  }
  // Unlocked, so that a slow source of entropy holds nobody else up.
  return read_device(device_type, size);
}

// The common path of `write` and `write_streaming`, which differ only in whether they give an
// offset. The handle's mode and the offset are checked before the storage is locked.
Result<WriteOutcome> MemoryFileSystem::write_data(InodeRef inode, HandleRef handle,
                                                  std::optional<std::uint64_t> offset, ByteView data,
                                                  const MutationRequest& mutation) {
  const auto session = TRY(lock_session());
  const FileHandle* open = TRY(begin_handle_operation(*session, inode, handle, mutation.context));
  if (open->access_mode == AccessMode::ReadOnly) return fail("EBADF: handle is not writable");
  if (offset) TRY(check_signed_offset(*offset));
  const AtomicGuard tree = TRY(lock_and_validate_observations(*storage_, mutation));
  // Stands before the device branch, so a write to a device is held to the request's guards as
  // well.
  TRY(check_request_guards(*session, mutation));
  const Device* device = open->node->as<Device>();
  if (device == nullptr) return write_stored(*tree, *open, offset, data);
  TRY(write_device(device->type));
  // Devices discard the data, so the full length counts as written and no end position is set.
  return WriteOutcome{.written = data.size()};
}

Result<std::uint64_t> MemoryFileSystem::write(InodeRef inode, HandleRef handle, std::uint64_t offset,
                                              ByteView data, const MutationRequest& mutation) {
  return TRY(write_data(inode, handle, offset, data, mutation)).written;
}

// Leaves the offset open, so that `write_stored` works out the end of the file with the storage
// already locked. A size fetched by the caller beforehand could be out of date.
Result<WriteOutcome> MemoryFileSystem::write_streaming(InodeRef inode, HandleRef handle, ByteView data,
                                                       const MutationRequest& mutation) {
  return write_data(inode, handle, std::nullopt, data, mutation);
}

}  // namespace vexa::vfs
