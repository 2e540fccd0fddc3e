// The opening step that reading and writing share.
#pragma once

#include <cstdint>
#include <optional>

#include "vfs/file_system.h"
#include "vfs/runtime/path_expansion.h"

namespace vexa::vfs {

// An open handle with the lookups of the path that led to it. It closes at the latest when it is destroyed.
class OpenedPath {
 public:
  // `path` must have an entry.
  OpenedPath(PathExpansion path, HandleRef handle) : path_(std::move(path)), handle_(handle) {}
  OpenedPath(OpenedPath&& other) noexcept;
  OpenedPath& operator=(OpenedPath&&) = delete;
  ~OpenedPath() { static_cast<void>(close(/*failed=*/true)); }

  FileSystem& file_system() const { return path_.lookups.file_system(); }
  const PathExpansion& path() const { return path_; }
  InodeRef inode() const { return path_.entry->inode; }
  HandleRef handle() const { return handle_; }
  const NodeAttributes& attributes() const { return path_.entry->attributes; }
  void set_attributes(NodeAttributes attributes) { path_.entry->attributes = std::move(attributes); }
  bool is_regular_file() const { return attributes().kind == NodeKind::File; }

  // Absent if the file system reports none.
  Result<std::optional<HandleFeatures>> features(const OperationContext& context) const;

  // How much to move in one read or write.
  std::uint64_t preferred_chunk_size() const;

  // Releases the handle, then the lookups. A further call repeats the outcome.
  Status close(bool failed);

  // Closes on the way out of a failure.
  Failure abandon(FsError error) { return merge_cleanup_error(std::move(error), close(/*failed=*/true)); }

 private:
  PathExpansion path_;
  HandleRef handle_;
  std::optional<Status> close_outcome_;
};

inline constexpr std::uint64_t default_chunk_size = std::uint64_t{64} << 10;

// Fails if the context says so, or if the expansion ended at a link.
Status check_openable(const PathExpansion& path, const OperationContext& context);

Status check_synchronization(const FileSystem& file_system, bool wanted);

// Opens the entry of `path`, admitting it as a device if it is one. Both hold nothing after a failure.
Result<OpenedPath> open_resolved_node(PathExpansion path, OpenRequest request,
                                      const OperationContext& context);

// Takes over a handle on the entry of `path`, and reads the attributes again through it.
Result<OpenedPath> adopt_handle(PathExpansion path, HandleRef handle, const OperationContext& context);

}  // namespace vexa::vfs
