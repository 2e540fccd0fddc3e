/*
 * Turns an expanded path into an open handle and later closes it. Opening checks the context and
 * the node kind, opens the entry, puts handle and lookups under one owner, and reads the
 * attributes again through the handle. The stored outcome of closing makes a second close
 * harmless, which the destructor relies on.
 */
#include "vfs/runtime/opened_path.h"

#include <algorithm>

namespace vexa::vfs {
namespace {

constexpr std::uint64_t max_chunk_size = std::uint64_t{8} << 20;

Result<HandleRef> open_entry(const PathExpansion& path, OpenRequest request,
                             const OperationContext& context) {
  FileSystem& file_system = path.lookups.file_system();
  TRY(check_openable(path, context));
  TRY(check_synchronization(file_system, request.synchronize));
  if (path.entry->attributes.kind == NodeKind::Device) request.admit_device = true;
  return file_system.open(path.entry->inode, request, {.context = context});
}

Status refresh_attributes(OpenedPath& file, const OperationContext& context) {
  TRY(begin_operation(context));
  file.set_attributes(TRY(file.file_system().getattr(file.inode(), file.handle(), {}, context)));
  return begin_operation(context);
}

}  // namespace

// The source is left with a successful close outcome, so its destructor neither releases the
// handle nor forgets lookups a second time.
OpenedPath::OpenedPath(OpenedPath&& other) noexcept
    : path_(std::move(other.path_)),
      handle_(other.handle_),
      close_outcome_(std::exchange(other.close_outcome_, Status())) {}

Result<std::optional<HandleFeatures>> OpenedPath::features(const OperationContext& context) const {
  TRY(begin_operation(context));
  const Result<HandleFeatures> reported = file_system().handle_features(inode(), handle_, context);
  std::optional<HandleFeatures> features;
  // ENOTSUP only means that there are no features to report; another failure goes to the caller.
  if (!failed_with(reported, "ENOTSUP:")) features = TRY(reported);
  TRY(begin_operation(context));
  return features;
}

std::uint64_t OpenedPath::preferred_chunk_size() const {
  if (!is_regular_file()) return default_chunk_size;
  // An absent preference counts as 0 and gives 64 KiB, 1 MiB stays as it is, and 16 MiB is cut to
  // 8 MiB.
  return std::clamp(attributes().preferred_io_size.value_or(0), default_chunk_size, max_chunk_size);
}

Status OpenedPath::close(bool failed) {
  if (!close_outcome_) {
    Status released = file_system().release(inode(), handle_, failed);
    // The lookups go back even if the release failed, but after it, because they keep the inode
    // that it names valid.
    close_outcome_ = merge_cleanup_error(std::move(released), path_.lookups.forget_lookups());
  }
  return *close_outcome_;
}

Status check_openable(const PathExpansion& path, const OperationContext& context) {
  TRY(begin_operation(context));
  if (path.entry->attributes.kind == NodeKind::Symlink)
    return fail("ELOOP: cannot open an unfollowed symlink");
  return {};
}

Status check_synchronization(const FileSystem& file_system, bool wanted) {
  if (wanted && !file_system.synchronization_available()) return fail("ENOTSUP: synchronization unavailable");
  return {};
}

Result<OpenedPath> open_resolved_node(PathExpansion path, OpenRequest request,
                                      const OperationContext& context) {
  const Result<HandleRef> handle = open_entry(path, request, context);
  if (!handle) return path.lookups.abandon(handle.error());
  return adopt_handle(std::move(path), *handle, context);
}

Result<OpenedPath> adopt_handle(PathExpansion path, HandleRef handle, const OperationContext& context) {
  OpenedPath file(std::move(path), handle);
  // The handle already belongs to `file`, so a failed refresh closes it and reports cleanup
  // failures too.
  if (const Status refreshed = refresh_attributes(file, context); !refreshed)
    return file.abandon(refreshed.error());
  return file;
}

}  // namespace vexa::vfs
