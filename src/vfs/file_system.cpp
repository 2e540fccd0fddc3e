/*
 * Default bodies for the optional operations of a file system, so that an implementation overrides
 * just what it supports. Apart from same_inode, which compares two identities, and
 * check_resolved_path, they refuse with "ENOTSUP:". Those for attributes, ranged reads and file
 * controls test the context first, so its failure is reported ahead of the missing feature.
 */
#include "vfs/file_system.h"

namespace vexa::vfs {

// Both identities are fetched even if `a == b`, so an error from either lookup comes back as an
// error, not as true. After that, equal references give true even without an identity, while
// different ones with an identity missing stay undecided.
Result<std::optional<bool>> FileSystem::same_inode(InodeRef a, InodeRef b, const OperationContext& context) {
  TRY(begin_operation(context));
  const std::optional<NodeIdentity> first = TRY(inode_identity(a, context));
  TRY(begin_operation(context));
  const std::optional<NodeIdentity> second = TRY(inode_identity(b, context));
  TRY(begin_operation(context));
  if (a == b) return std::optional(true);
  if (!first || !second) return std::optional<bool>();
  return std::optional(*first == *second);
}

// Accepts whatever the link led to; just the context can make it fail.
Status FileSystem::check_resolved_path(const SymlinkResolution&, std::string_view,
                                       const OperationContext& context) {
  return begin_operation(context);
}

Result<Bytes> FileSystem::get_xattr(InodeRef, std::string_view, const OperationContext& context) {
  TRY(begin_operation(context));
  return fail("ENOTSUP: extended attributes unavailable");
}

Result<std::vector<std::string>> FileSystem::list_xattr(InodeRef, const OperationContext& context) {
  TRY(begin_operation(context));
  return fail("ENOTSUP: extended attributes unavailable");
}

Result<HandleRef> FileSystem::open_ranged_read(InodeRef, std::uint64_t, std::uint64_t,
                                               const OperationContext& context) {
  TRY(begin_operation(context));
  return fail("ENOTSUP: ranged read opening unavailable");
}

Result<Bytes> FileSystem::file_control(InodeRef, HandleRef, std::uint32_t, ByteView,
                                       const OperationContext& context) {
  TRY(begin_operation(context));
  return fail("ENOTSUP: file controls unavailable");
}

// This and the trash operations ignore the context, and so give the same answer even when it has
// ended.
Status FileSystem::remove_recursive(InodeRef, std::string_view, const OperationContext&) {
  return fail("ENOTSUP: recursive removal unavailable");
}

Status FileSystem::trash(InodeRef, std::string_view, const OperationContext&) {
  return fail("ENOTSUP: explicit trash unavailable");
}

Result<std::vector<std::string>> FileSystem::list_trash(const OperationContext&) {
  return fail("ENOTSUP: trash listing unavailable");
}

Status FileSystem::restore_trash(std::string_view, const OperationContext&) {
  return fail("ENOTSUP: trash restoration unavailable");
}

}  // namespace vexa::vfs
