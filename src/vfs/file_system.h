#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"
#include "vfs/errors.h"
#include "vfs/path_text.h"
#include "vfs/publication.h"
#include "vfs/requests.h"

namespace vexa::vfs {

// How commands reach files. It works on inodes and on one name at a time; paths are the business of
// vfs/runtime. Every operation blocks until it is done, and may be called from any thread. Those that are not
// pure are optional features, and most of them answer "ENOTSUP:" by default.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The file system as a whole.

  virtual InodeRef root_inode() const = 0;
  virtual std::optional<PathLimits> path_limits() = 0;

  // False once the storage was left in an unknown state.
  virtual bool storage_flag() = 0;
  virtual bool publication_available() const { return true; }
  virtual bool synchronization_available() const { return true; }

  // Interrupts and awaits publications in flight, carries out open leases, and refuses all further work.
  virtual Status destroy() = 0;

  // Nodes.

  virtual Result<LookupEntry> lookup(InodeRef parent, std::string_view name,
                                     const OperationContext& context) = 0;
  virtual Status forget(InodeRef inode, std::uint64_t count) = 0;
  virtual Result<std::optional<NodeIdentity>> inode_identity(InodeRef inode,
                                                             const OperationContext& context) = 0;

  // Absent when it cannot be decided.
  virtual Result<std::optional<bool>> same_inode(InodeRef a, InodeRef b, const OperationContext& context);

  // With a write size, also asks whether a file could grow by that much, or a directory take such a file.
  virtual Status access(InodeRef inode, std::uint32_t mask, std::optional<std::uint64_t> write_size,
                        const OperationContext& context) = 0;
  virtual Result<NodeAttributes> getattr(InodeRef inode, std::optional<HandleRef> handle,
                                         const std::optional<EntrySnapshot>& expected,
                                         const OperationContext& context) = 0;
  virtual Result<NodeAttributes> setattr(InodeRef inode, std::optional<HandleRef> handle,
                                         const AttributeChange& change, const AttributeRequest& request) = 0;
  virtual Result<std::string> directory_path(InodeRef inode, const OperationContext& context) = 0;
  virtual Result<std::string> readlink(InodeRef inode, const OperationContext& context) = 0;

  // A chance to refuse a path walk that followed `link` and ended at `resolved_path`.
  virtual Status check_resolved_path(const SymlinkResolution& link, std::string_view resolved_path,
                                     const OperationContext& context);
  virtual Result<Bytes> get_xattr(InodeRef inode, std::string_view name, const OperationContext& context);
  virtual Result<std::vector<std::string>> list_xattr(InodeRef inode, const OperationContext& context);

  // Open files. A handle keeps no position, and keeps its file alive even without a name.

  virtual Result<HandleRef> open(InodeRef inode, const OpenRequest& request,
                                 const MutationRequest& mutation) = 0;

  // A read-only handle on the bytes and attributes that a regular file has now.
  virtual Result<HandleRef> open_snapshot(InodeRef inode, const OperationContext& context) = 0;
  virtual Result<HandleRef> open_ranged_read(InodeRef inode, std::uint64_t start, std::uint64_t end,
                                             const OperationContext& context);
  virtual Result<HandleFeatures> handle_features(InodeRef inode, HandleRef handle,
                                                 const OperationContext& context) = 0;

  // The position that a seek from the end starts at.
  virtual Result<std::uint64_t> lseek(InodeRef inode, HandleRef handle, const OperationContext& context) = 0;
  virtual Result<std::uint8_t> handle_status(InodeRef inode, HandleRef handle,
                                             const OperationContext& context) = 0;

  // At most `size` bytes; none means the end.
  virtual Result<Bytes> read(InodeRef inode, HandleRef handle, std::uint64_t offset, std::uint64_t size,
                             const OperationContext& context) = 0;

  // Gives the number of bytes written.
  virtual Result<std::uint64_t> write(InodeRef inode, HandleRef handle, std::uint64_t offset, ByteView data,
                                      const MutationRequest& mutation) = 0;

  // Writes at the end of the file.
  virtual Result<WriteOutcome> write_streaming(InodeRef inode, HandleRef handle, ByteView data,
                                               const MutationRequest& mutation) = 0;
  virtual Status flush(InodeRef inode, HandleRef handle, const OperationContext& context) = 0;
  virtual Status fsync(InodeRef inode, HandleRef handle, bool data_only, const OperationContext& context) = 0;
  virtual Result<Bytes> file_control(InodeRef inode, HandleRef handle, std::uint32_t command,
                                     ByteView argument, const OperationContext& context);

  // `failed` tells that the caller's work on the handle did not succeed.
  virtual Status release(InodeRef inode, HandleRef handle, bool failed) = 0;

  // Open directories. A listing is in byte order, without "." and "..", and fails once the names have
  // changed.

  virtual Result<HandleRef> opendir(InodeRef inode, const OperationContext& context) = 0;

  // Cookie 0 is the start.
  virtual Result<DirectoryListing> readdir(InodeRef inode, HandleRef handle, std::uint64_t cookie,
                                           std::uint64_t limit, const OperationContext& context) = 0;
  virtual Status fsyncdir(InodeRef inode, HandleRef handle, bool data_only,
                          const OperationContext& context) = 0;
  virtual Status releasedir(InodeRef inode, HandleRef handle) = 0;

  // Making, moving and removing names.

  virtual Result<CreateReply> create(InodeRef parent, std::string_view name,
                                     const CreateRequest& request) = 0;

  // A file without a name; `directory` only decides whether that is allowed.
  virtual Result<AnonymousFile> create_anonymous(InodeRef directory, std::uint32_t mode,
                                                 const OperationContext& context) = 0;
  virtual Result<MkdirReply> mkdir(InodeRef parent, std::string_view name, const MkdirRequest& request) = 0;
  virtual Result<LookupEntry> symlink(InodeRef parent, std::string_view name, std::string_view target,
                                      const MutationRequest& mutation) = 0;

  // Only checks that the two names may be linked; atomic_link makes the link.
  virtual Status link(InodeRef parent, std::string_view name, InodeRef new_parent, std::string_view new_name,
                      const OperationContext& context) = 0;
  virtual Result<LookupEntry> atomic_link(InodeRef source, InodeRef parent, std::string_view name,
                                          const AtomicLinkRequest& request) = 0;
  virtual Status rename(InodeRef parent, std::string_view name, InodeRef new_parent,
                        std::string_view new_name, const RenameRequest& request) = 0;
  virtual Result<std::optional<RemoveReply>> unlink(InodeRef parent, std::string_view name,
                                                    const RemoveRequest& request) = 0;
  virtual Result<std::optional<RemoveReply>> rmdir(InodeRef parent, std::string_view name,
                                                   const RemoveRequest& request) = 0;

  // Removes a directory with all that is below it, or nothing.
  virtual Status remove_tree(InodeRef parent, std::string_view name, const TreeRemovalRequest& request) = 0;
  virtual Status remove_recursive(InodeRef parent, std::string_view name, const OperationContext& context);
  virtual Status trash(InodeRef parent, std::string_view name, const OperationContext& context);
  virtual Result<std::vector<std::string>> list_trash(const OperationContext& context);
  virtual Status restore_trash(std::string_view item, const OperationContext& context);

  // Transactions.

  // Fails if the target does not hold even now.
  virtual Result<Observation> observe_binding(const ObservationTarget& target) = 0;
  virtual Status verify_observations(const MutationRequest& mutation) = 0;

  // A lease on a directory that exists already.
  virtual Result<std::shared_ptr<TreeCleanup>> create_tree_cleanup(InodeRef parent, std::string_view name,
                                                                   InodeRef directory,
                                                                   const MutationRequest& mutation) = 0;

  // Succeeds if `lease` is open, and is this file system's lease on `inode`.
  virtual Status check_cleanup_lease(const TreeCleanup& lease, InodeRef inode,
                                     const OperationContext& context) = 0;
  virtual Result<PublishedFile> publish_file(InodeRef parent, std::string_view name,
                                             std::unique_ptr<ContentSource> source,
                                             const PublicationRequest& request) = 0;

  // All of the files or none.
  virtual Result<std::vector<LookupEntry>> publish_batch(std::vector<BatchPublication> files,
                                                         const MutationRequest& preconditions) = 0;
  virtual Result<LookupEntry> publish_symlink(InodeRef parent, std::string_view name, std::string_view target,
                                              const PublicationRequest& request) = 0;
};

}  // namespace vexa::vfs
