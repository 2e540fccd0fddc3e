// A file system that lives in memory, under limits:
//
//   const auto file_system = mount_memory_file_system(TRY(new_memory_file_system({.max_inodes = 16})));
//
// Locks, outermost first: the session; a lease's state; storages, by ascending id; the mode-restore registry;
// the cleanup registry; the ledger.
#pragma once

#include <cstdint>
#include <memory>

#include "budget/cancellation_token.h"
#include "vfs/file_system.h"
#include "vfs/memory/lease_registry.h"
#include "vfs/memory/session.h"
#include "vfs/memory/storage.h"

namespace vexa::vfs {

// Used below only by reference, so the declaration is enough here.
class PublicationReservation;

// What counts toward each of the MemoryLimits, and what callers of one mount hold.
struct FileSystemUsage {
  // This and the next three figures describe the storage, so they include what other mounts of it
  // have put there.
  std::uint64_t total_bytes = 0;
  std::uint64_t retained_bytes = 0;
  std::uint64_t metadata_units = 0;
  // Counts names rather than nodes, so a second hard link to a file adds one. A file without a
  // name counts once while it is held.
  std::uint64_t inodes = 0;
  // Belongs to this mount alone.
  SessionUsage session;

  bool operator==(const FileSystemUsage&) const = default;
};

// One mount of a storage. Its operations are defined by topic, in the files named *_operations.cpp.
class MemoryFileSystem : public FileSystem {
 public:
  // `storage` must not be null, since its root is read to build the session.
  explicit MemoryFileSystem(std::shared_ptr<MemoryStorage> storage);

  // Takes the session lock without the check for destruction, so it still answers after destroy().
  // The session and the tree are held together while the figures are read.
  Result<FileSystemUsage> usage();

  // Needs no lock. The id differs for each mount, so two mounts of one storage give different
  // references to the same root.
  InodeRef root_inode() const override { return {id_, MemorySession::root_number}; }
  // Empty when the storage cannot be locked for reading, which is not the same as having no
  // limits.
  std::optional<PathLimits> path_limits() override;
  // True if the storage's read lock can be taken at the time of the call. It does not look at
  // whether this mount was destroyed.
  bool storage_flag() override;
  // First marks the mount as destroyed, so that new operations fail, then waits for the
  // publications in flight without holding the session lock, which they need in order to finish.
  // After that it closes the leases. The result of the teardown is kept, and later calls return it
  // without closing anything again.
  Status destroy() override;

  Result<LookupEntry> lookup(InodeRef parent, std::string_view name,
                             const OperationContext& context) override;
  // Gives back `count` registered lookups. The entry that atomic_link() returns carries one such
  // registration; remove_entry() makes one for its reply and forgets it itself.
  Status forget(InodeRef inode, std::uint64_t count) override;
  Result<std::optional<NodeIdentity>> inode_identity(InodeRef inode,
                                                     const OperationContext& context) override;
  Status access(InodeRef inode, std::uint32_t mask, std::optional<std::uint64_t> write_size,
                const OperationContext& context) override;
  Result<NodeAttributes> getattr(InodeRef inode, std::optional<HandleRef> handle,
                                 const std::optional<EntrySnapshot>& expected,
                                 const OperationContext& context) override;
  Result<NodeAttributes> setattr(InodeRef inode, std::optional<HandleRef> handle,
                                 const AttributeChange& change, const AttributeRequest& request) override;
  Result<std::string> directory_path(InodeRef inode, const OperationContext& context) override;
  Result<std::string> readlink(InodeRef inode, const OperationContext& context) override;

  Result<HandleRef> open(InodeRef inode, const OpenRequest& request,
                         const MutationRequest& mutation) override;
  Result<HandleRef> open_snapshot(InodeRef inode, const OperationContext& context) override;
  Result<HandleFeatures> handle_features(InodeRef inode, HandleRef handle,
                                         const OperationContext& context) override;
  Result<std::uint64_t> lseek(InodeRef inode, HandleRef handle, const OperationContext& context) override;
  Result<std::uint8_t> handle_status(InodeRef inode, HandleRef handle,
                                     const OperationContext& context) override;
  Result<Bytes> read(InodeRef inode, HandleRef handle, std::uint64_t offset, std::uint64_t size,
                     const OperationContext& context) override;
  Result<std::uint64_t> write(InodeRef inode, HandleRef handle, std::uint64_t offset, ByteView data,
                              const MutationRequest& mutation) override;
  Result<WriteOutcome> write_streaming(InodeRef inode, HandleRef handle, ByteView data,
                                       const MutationRequest& mutation) override;
  Status flush(InodeRef inode, HandleRef handle, const OperationContext& context) override;
  Status fsync(InodeRef inode, HandleRef handle, bool data_only, const OperationContext& context) override;
  Status release(InodeRef inode, HandleRef handle, bool failed) override;

  Result<HandleRef> opendir(InodeRef inode, const OperationContext& context) override;
  Result<DirectoryListing> readdir(InodeRef inode, HandleRef handle, std::uint64_t cookie,
                                   std::uint64_t limit, const OperationContext& context) override;
  Status fsyncdir(InodeRef inode, HandleRef handle, bool data_only, const OperationContext& context) override;
  Status releasedir(InodeRef inode, HandleRef handle) override;

  Result<CreateReply> create(InodeRef parent, std::string_view name, const CreateRequest& request) override;
  Result<AnonymousFile> create_anonymous(InodeRef directory, std::uint32_t mode,
                                         const OperationContext& context) override;
  Result<MkdirReply> mkdir(InodeRef parent, std::string_view name, const MkdirRequest& request) override;
  Result<LookupEntry> symlink(InodeRef parent, std::string_view name, std::string_view target,
                              const MutationRequest& mutation) override;
  Status link(InodeRef parent, std::string_view name, InodeRef new_parent, std::string_view new_name,
              const OperationContext& context) override;
  // Gives `source` a further name, or its first one if it is a file that was born anonymous or is
  // still pinned. Whether an existing destination may be replaced depends on the precondition in
  // the request. All checks and charges come before the tree is changed.
  Result<LookupEntry> atomic_link(InodeRef source, InodeRef parent, std::string_view name,
                                  const AtomicLinkRequest& request) override;
  // Moving a name onto another name of the same node succeeds and leaves both in place, unless the
  // request forbids replacing, in which case it fails with EEXIST.
  Status rename(InodeRef parent, std::string_view name, InodeRef new_parent, std::string_view new_name,
                const RenameRequest& request) override;
  // An empty reply means that the entry was removed and no reply was wanted. A missing entry is a
  // failure, ENOENT. The same holds for rmdir().
  Result<std::optional<RemoveReply>> unlink(InodeRef parent, std::string_view name,
                                            const RemoveRequest& request) override;
  Result<std::optional<RemoveReply>> rmdir(InodeRef parent, std::string_view name,
                                           const RemoveRequest& request) override;
  // Unlike rmdir(), accepts a directory that has children. The expected snapshot is not optional
  // here, so a directory that was changed or replaced in the meantime is refused with EAGAIN.
  Status remove_tree(InodeRef parent, std::string_view name, const TreeRemovalRequest& request) override;

  Result<Observation> observe_binding(const ObservationTarget& target) override;
  Status verify_observations(const MutationRequest& mutation) override;
  Result<std::shared_ptr<TreeCleanup>> create_tree_cleanup(InodeRef parent, std::string_view name,
                                                           InodeRef directory,
                                                           const MutationRequest& mutation) override;
  Status check_cleanup_lease(const TreeCleanup& lease, InodeRef inode,
                             const OperationContext& context) override;
  Result<PublishedFile> publish_file(InodeRef parent, std::string_view name,
                                     std::unique_ptr<ContentSource> source,
                                     const PublicationRequest& request) override;
  Result<std::vector<LookupEntry>> publish_batch(std::vector<BatchPublication> files,
                                                 const MutationRequest& preconditions) override;
  Result<LookupEntry> publish_symlink(InodeRef parent, std::string_view name, std::string_view target,
                                      const PublicationRequest& request) override;

 private:
  // The way into an operation. The test for destruction comes after the lock is taken: destroy()
  // sets the mark before it asks for the lock, so an operation that gets in after the teardown
  // sees the mark and fails with EBADF, while one that got in earlier finishes before the teardown
  // starts.
  Result<GuardedSession::Exclusive> lock_session();
  // Expects the caller to hold the session lock. The returned status tells only whether the
  // registries could be emptied; the first failure of a lease goes to `teardown_result`, and the
  // remaining leases are closed all the same.
  Status tear_down(MemorySession& session);
  Status check_handle(InodeRef inode, HandleRef handle, const OperationContext& context);

  // At the end of the file if there is no offset.
  Result<WriteOutcome> write_data(InodeRef inode, HandleRef handle, std::optional<std::uint64_t> offset,
                                  ByteView data, const MutationRequest& mutation);
  // The common body of unlink() and rmdir(), which differ only in `check_kind`. That check runs
  // once the entry is known to exist and before anything is removed.
  Result<std::optional<RemoveReply>> remove_entry(InodeRef parent, std::string_view name,
                                                  const RemoveRequest& request,
                                                  Status (*check_kind)(const Node&));

  // Enters a lease on what is bound at `slot`.
  std::shared_ptr<MemoryTreeCleanup> lease_entry(MemorySession& session, CleanupRegistry::Leases& registry,
                                                 const Slot& slot, std::shared_ptr<OwnedOutput> owned_output);

  // The passes that a publication makes under the locks, before and after its content arrives.
  Status begin_publication(InodeRef parent, std::string_view name, const PublicationRequest& request,
                           PublicationReservation& reservation);
  Result<PublishedFile> complete_publication(InodeRef parent, std::string_view name,
                                             const PublicationRequest& request,
                                             PublicationReservation& reservation,
                                             std::vector<Content> chunks);
  Status begin_batch(const std::vector<BatchPublication>& files, const MutationRequest& preconditions,
                     PublicationReservation& reservation);
  Result<std::vector<LookupEntry>> complete_batch(const std::vector<BatchPublication>& files,
                                                  const MutationRequest& preconditions,
                                                  std::vector<Content> contents);

  // Shared, because leases keep the storage too and may outlive this mount. Must stay declared
  // before `session_`, whose initializer reads it.
  const std::shared_ptr<MemoryStorage> storage_;
  // Taken from a counter that the whole process shares and that starts at 1. It is part of the
  // inode references handed out, and snapshots are compared against it. Also read by the
  // initializer of `session_`.
  const std::uint64_t id_;
  // Kept outside the session so that destroy() can set it without waiting for the session lock.
  const std::shared_ptr<CancellationToken> destroyed_ = std::make_shared<CancellationToken>();
  const std::shared_ptr<CleanupRegistry> cleanups_ = std::make_shared<CleanupRegistry>();
  // The registry is shared so that each mode restore can point to it weakly: a lease that is still
  // held by a caller does not keep the registry alive after the mount is gone.
  const std::shared_ptr<ModeRestoreRegistry> mode_restores_ = std::make_shared<ModeRestoreRegistry>();
  // Members are initialized in the order of their declaration, so this one has to follow
  // `storage_` and `id_`.
  GuardedSession session_;
};

// Each call makes a separate mount with its own id, session and leases. Mounting one storage twice
// gives two views of the same tree, charged to the same ledger.
inline std::shared_ptr<MemoryFileSystem> mount_memory_file_system(std::shared_ptr<MemoryStorage> storage) {
  return std::make_shared<MemoryFileSystem>(std::move(storage));
}

}  // namespace vexa::vfs
