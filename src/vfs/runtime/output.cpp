/*
 * Opens or creates a file for writing, writes to it in chunks, and settles its fate on closing.
 * Acquisition checks the options, expands the path, refuses what it can, and then takes the branch
 * for an existing or a missing entry. A write failure is kept in the handle, and finish() passes
 * it to close(), which uses the lease, the created flag and the count of written bytes to decide
 * whether a new file is removed.
 */
#include "vfs/runtime/output.h"

#include <algorithm>

namespace vexa::vfs {
namespace {

Status check_output_options(const FileSystem& file_system, const OutputOptions& options) {
  if (!options.write_access) return fail("EINVAL: output requires write access");
  TRY(begin_operation(options.resolution.operation));
  // An unset mode passes, since an empty optional compares less than a value.
  if (options.mode > mode_bits::permissions) return fail("EINVAL: invalid output mode");
  if (options.own && !is_exclusive(options.disposition))
    return fail("EINVAL: invalid output acquisition options");
  return check_synchronization(file_system, options.synchronize);
}

Result<PathExpansion> expand_output_path(FileSystem& file_system, std::string_view path,
                                         const OutputOptions& options) {
  PathResolutionContext context = options.resolution;
  // An unfollowed final link comes back as the entry, so check_destination() refuses it with
  // EEXIST even if its target is missing.
  if (is_exclusive(options.disposition)) context.final_link = FinalLink::DoNotFollow;
  // Expansion leaves failures in MayCreate mode unrelabelled, so it is done here.
  return relabel_failure(expand_path_components(file_system, path, context, ExpansionMode::MayCreate),
                         context.operation);
}

// All that can be refused before anything is opened or created.
Status check_destination(const PathExpansion& path, const OutputOptions& options,
                         std::optional<std::uint64_t> size_hint) {
  if (path.entry && is_exclusive(options.disposition)) return fail("EEXIST: output entry exists");
  if (!appends(options.disposition) || !size_hint) return {};
  FileSystem& file_system = path.lookups.file_system();
  const OperationContext& context = options.resolution.operation;
  if (!path.entry) {
    return file_system.access(path.location->parent, access_mask::write | access_mask::search, size_hint,
                              context);
  }
  if (path.entry->attributes.kind != NodeKind::File) return {};
  return file_system.access(path.entry->inode, access_mask::write, size_hint, context);
}

}  // namespace

Result<OutputHandle> OutputHandle::acquire(FileSystem& file_system, std::string_view path,
                                           const OutputOptions& options,
                                           std::optional<std::uint64_t> size_hint) {
  TRY(check_output_options(file_system, options));
  PathExpansion expansion = TRY(expand_output_path(file_system, path, options));
  if (const Status usable = check_destination(expansion, options, size_hint); !usable) {
    return expansion.lookups.abandon(usable.error());
  }
  if (expansion.entry) return open_existing(std::move(expansion), options);
  return create_missing(std::move(expansion), options);
}

Result<OutputHandle> OutputHandle::open_existing(PathExpansion path, const OutputOptions& options) {
  const OpenRequest request{
      .access_mode = AccessMode::WriteOnly,
      .append = appends(options.disposition),
      .synchronize = options.synchronize,
  };
  OpenedPath file = TRY(open_resolved_node(std::move(path), request, options.resolution.operation));
  OutputHandle output(std::move(file), options);
  // Exclusive dispositions were refused earlier, so a request without append replaces the content.
  // Nodes that are not regular files, such as devices, are left untruncated.
  if (!request.append && output.file_.is_regular_file()) {
    if (const Status truncated = output.truncate(); !truncated)
      return output.file_.abandon(truncated.error());
  }
  return output;
}

Result<OutputHandle> OutputHandle::create_missing(PathExpansion path, const OutputOptions& options) {
  const CreateRequest request{
      .mode = options.mode,
      .access_mode = AccessMode::WriteOnly,
      .disposition = options.disposition,
      .synchronize = options.synchronize,
      .cleanup_lease = options.own,
      .mutation = {.context = options.resolution.operation},
  };
  const auto& [parent, name] = *path.location;
  Result<CreateReply> reply = path.lookups.file_system().create(parent, name, request);
  if (!reply) return path.lookups.abandon(reply.error());
  // The reply brings a lookup that must be given back like those of the walk.
  path.lookups.add(reply->entry.inode);
  path.bindings.push_back({parent, name, reply->entry.inode});
  path.entry = reply->entry;

  OutputHandle output(OpenedPath(std::move(path), reply->handle), options);
  // close() reads the lease and the created flag, so both are set before the check below can fail.
  output.lease_ = reply->lease;
  output.created_ = reply->outcome == CreateOutcome::Created;  // Someone else may have been quicker.
  if (Status allowed = begin_operation(output.context()); !allowed)
    return fail(output.close(std::move(allowed)).error());
  return output;
}

Status OutputHandle::truncate() {
  TRY(file_.features(context()));
  file_.set_attributes(TRY(file_.file_system().setattr(file_.inode(), file_.handle(), {.size = 0},
                                                       {.mutation = {.context = context()}})));
  return begin_operation(context());
}

Result<std::uint64_t> OutputHandle::write_once(ByteView chunk) {
  FileSystem& file_system = file_.file_system();
  const MutationRequest mutation{.context = context()};
  // An append names no offset and leaves the place to the file system; position_ then only counts
  // the bytes.
  if (!appends(options_.disposition))
    return file_system.write(file_.inode(), file_.handle(), position_, chunk, mutation);
  return TRY(file_system.write_streaming(file_.inode(), file_.handle(), chunk, mutation)).written;
}

Status OutputHandle::write_chunks(ByteView data) {
  while (!data.empty()) {
    TRY(begin_operation(context()));
    // With 64 KiB chunks and full writes, 200000 bytes go out as three chunks of 65536 and one of
    // 3392.
    const ByteView chunk = data.first(std::min<std::uint64_t>(data.size(), file_.preferred_chunk_size()));
    const std::uint64_t written = TRY(write_once(chunk));
    // A count of zero would repeat this loop without progress, and one above the chunk size would
    // cut past what was offered.
    if (written == 0 || written > chunk.size()) return fail("EIO: invalid output write count");
    position_ = TRY(required(checked_add(position_, written), "EFBIG: output offset overflow"));
    data = data.subspan(written);
  }
  return {};
}

Status OutputHandle::write_all_to_handle(ByteView data) {
  if (write_state_) write_state_ = write_chunks(data);
  return write_state_;
}

Status OutputHandle::make_durable() {
  TRY(begin_operation(context()));
  TRY(file_.file_system().flush(file_.inode(), file_.handle(), context()));
  if (!options_.synchronize) return {};
  TRY(begin_operation(context()));
  return file_.file_system().fsync(file_.inode(), file_.handle(), /*data_only=*/false, context());
}

Status OutputHandle::close(Status outcome) {
  // A lease takes precedence over the ENOSPC rule below: it is dismissed on success and cleans up
  // after a failure.
  if (lease_) {
    // Without the context: it may be the very reason for the failure.
    const Status settled = outcome ? lease_->dismiss() : lease_->cleanup({}, {});
    outcome = merge_cleanup_error(std::move(outcome), settled);
  } else if (created_ && position_ == 0 && failed_with(outcome, "ENOSPC:")) {
    const auto& [parent, name] = *file_.path().location;
    // The snapshot still comes from the create reply, because the attributes of a file created
    // here are not read again.
    const RemoveRequest if_untouched{.expected = file_.attributes().snapshot,
                                     .mutation = {.context = context()}};
    // A failed removal is dropped so that the caller sees the ENOSPC failure.
    static_cast<void>(file_.file_system().unlink(parent, name, if_untouched));
  }
  // Evaluated after the steps above, so a lease that could not be settled also closes the file as
  // failed.
  const Status closed = file_.close(/*failed=*/!outcome);
  return merge_cleanup_error(std::move(outcome), closed);
}

// After a failed write nothing is flushed, and the write failure goes straight to close().
Status OutputHandle::finish() && { return close(write_state_ ? make_durable() : write_state_); }

Status write_file_blocking(FileSystem& file_system, std::string_view path, ByteView data,
                           const OutputOptions& options) {
  OutputHandle output = TRY(OutputHandle::acquire(file_system, path, options, data.size()));
  static_cast<void>(output.write_all_to_handle(data));  // finish() reports it.
  return std::move(output).finish();
}

}  // namespace vexa::vfs
