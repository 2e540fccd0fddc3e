// Listing directories.
#include "vfs/memory/memory_file_system.h"

namespace vexa::vfs {
namespace {

// A cookie is the one-based position of a name in `issued_names`, and 0 means the start. Cookie 2
// resumes at the first child sorted after `issued_names[1]`. The caller must have checked that the
// cookie was issued, or the index would run past the end.
Result<DirectoryListing> list_after(DirectoryHandle& handle, std::uint64_t cookie, std::uint64_t limit,
                                    const OperationContext& context) {
  const auto& children = handle.directory->children;
  auto child = cookie == 0 ? children.begin() : children.upper_bound(handle.issued_names[cookie - 1]);
  DirectoryListing listing;
  for (; child != children.end() && listing.entries.size() < limit; ++child) {
    // Tested for each entry, so a long listing can stop midway. Names already noted stay in the
    // handle and keep their cookies for the next attempt.
    TRY(begin_operation(context));
    const auto& [name, binding] = *child;
    // Adds a name only the first time it is reached. With two names issued, listing again from 0
    // gives cookies 1 and 2 and adds nothing; going on from 2 gives 3, which is appended.
    if (++cookie > handle.issued_names.size()) handle.issued_names.push_back(name);
    listing.entries.push_back({name, cookie, binding.node->kind});
  }
  // Also true when the limit is reached exactly on the last child, which spares the caller an
  // empty extra call.
  listing.end = child == children.end();
  return listing;
}

}  // namespace

// The handle keeps the directory's change count as it is now, and `readdir` compares against it.
Result<HandleRef> MemoryFileSystem::opendir(InodeRef inode, const OperationContext& context) {
  const auto session = TRY(lock_session());
  const Node* node = TRY(session->resolve_inode(inode));
  TRY(begin_operation(context));
  const auto tree = TRY(storage_->read_lock());
  const Directory* directory = TRY(required(node->as<Directory>(), "ENOTDIR: expected a directory"));
  if (!directory->permits(mode_bits::read)) return fail("EACCES: directory read denied");
  LedgerReservation charge = TRY(tree->ledger().reserve_metadata_unit());
  return session->add_handle(
      DirectoryHandle{inode.number, directory, directory->entry_changes, std::move(charge)});
}

Result<DirectoryListing> MemoryFileSystem::readdir(InodeRef inode, HandleRef handle, std::uint64_t cookie,
                                                   std::uint64_t limit, const OperationContext& context) {
  const auto session = TRY(lock_session());
  if (!session->owns(inode, handle)) return fail("EBADF: foreign directory handle");
  DirectoryHandle* open = TRY(session->resolve_directory_handle(inode, handle));
  TRY(begin_operation(context));
  const auto tree = TRY(storage_->read_lock());
  // The stored count is not refreshed here, so after a change to the entries this handle keeps
  // failing until the directory is opened anew.
  if (open->directory->entry_changes != open->entry_changes) return fail("EAGAIN: directory changed");
  if (cookie > open->issued_names.size()) return fail("EINVAL: unissued directory cookie");
  if (limit == 0) return DirectoryListing();
  return list_after(*open, cookie, limit, context);
}

// There is nothing to write out, so this only confirms that the handle resolves and the operation
// may go on. The flag has no effect.
Status MemoryFileSystem::fsyncdir(InodeRef inode, HandleRef handle, bool, const OperationContext& context) {
  const auto session = TRY(lock_session());
  TRY(session->resolve_directory_handle(inode, handle));
  return begin_operation(context);
}

Status MemoryFileSystem::releasedir(InodeRef inode, HandleRef handle) {
  return TRY(lock_session())->release_directory_handle(inode, handle);
}

}  // namespace vexa::vfs
