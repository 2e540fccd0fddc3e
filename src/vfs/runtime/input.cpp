/*
 * Reads a file or a range of it in chunks, under a byte limit and with cancellation checks around
 * each read. Opening expands the path, prefers a handle on a fixed range or snapshot, falls back
 * to an ordinary one, and then plans how to read from what the handle supports. After that,
 * read_range is called until it gives an empty chunk, which is also when the handle is closed and
 * a close failure reported. The position and the count of delivered bytes are kept apart, because
 * bytes before the offset may have to be read without being delivered.
 */
#include "vfs/runtime/input.h"

#include <algorithm>
#include <exception>

#include "base/large_buffer.h"

namespace vexa::vfs {
namespace {

Status check_read_range(const ReadOptions& options) {
  TRY(begin_operation(options.resolution.operation));
  // Checking the larger of the two covers both. An empty range, with `end` equal to `offset`, is
  // valid.
  TRY(check_signed_offset(std::max(options.offset, options.end)));
  if (options.end < options.offset || options.chunk_size == 0)
    return fail("EINVAL: invalid read range or chunk size");
  return {};
}

// A handle on a range or a snapshot of a regular file; absent where the node or the file system has neither.
Result<std::optional<HandleRef>> open_frozen(const PathExpansion& path, const ReadOptions& options,
                                             ReadScope scope) {
  FileSystem& file_system = path.lookups.file_system();
  const OperationContext& context = options.resolution.operation;
  TRY(check_openable(path, context));
  if (path.entry->attributes.kind != NodeKind::File) return std::optional<HandleRef>();
  if (scope == ReadScope::Range) {
    const auto ranged = file_system.open_ranged_read(path.entry->inode, options.offset, options.end, context);
    // Only ENOTSUP leads on to the next way of opening; any other failure is final and returned
    // from here.
    if (!failed_with(ranged, "ENOTSUP:")) return std::optional(TRY(ranged));
    // The unsupported attempt may have taken time, so cancellation is checked again before the
    // next one.
    TRY(begin_operation(context));
  }
  const auto snapshot = file_system.open_snapshot(path.entry->inode, context);
  if (!failed_with(snapshot, "ENOTSUP:")) return std::optional(TRY(snapshot));
  TRY(begin_operation(context));
  return std::optional<HandleRef>();
}

Status reserve_for_collection(Bytes& bytes, std::uint64_t size) {
  try {
    // At least doubling keeps repeated appends from copying the collected bytes each time: with a
    // capacity of 100, a need for 120 reserves 200. The first reservation, from a capacity of 0,
    // is for the size asked.
    if (size > bytes.capacity()) reserve_large(bytes, std::max<std::uint64_t>(size, 2 * bytes.capacity()));
    return {};
  } catch (const std::exception&) {  // bad_alloc or length_error
    return fail("ENOSPC: insufficient memory for file collection");
  }
}

}  // namespace

InputReader::InputReader(OpenedPath file, const ReadOptions& options)
    : file_(std::move(file)), options_(options), position_(options.offset) {}

Result<InputReader> InputReader::open(FileSystem& file_system, std::string_view path,
                                      const ReadOptions& options, ReadScope scope) {
  const OperationContext& context = options.resolution.operation;
  TRY(check_read_range(options));
  PathExpansion expansion = TRY(expand_path(file_system, path, options.resolution));
  const auto frozen = open_frozen(expansion, options, scope);
  // The expansion still holds its lookups here, so the error goes out through `abandon`. Once the
  // file is open, `file_` owns what has to be released, and a failed plan abandons that instead.
  if (!frozen) return expansion.lookups.abandon(frozen.error());
  OpenedPath file = TRY(*frozen ? adopt_handle(std::move(expansion), **frozen, context)
                                : open_resolved_node(std::move(expansion), {}, context));
  InputReader reader(std::move(file), options);
  if (const Status planned = reader.plan(scope, frozen->has_value()); !planned) {
    return reader.file_.abandon(planned.error());
  }
  return reader;
}

std::uint64_t InputReader::size_in_range() const {
  // A file of 100 bytes read from 30 to 50 gives 20. An offset past the end of the file gives 0
  // instead of wrapping.
  return saturating_sub(std::min(file_.attributes().size, options_.end), options_.offset);
}

// Serves to reserve memory, not to bound the read: the file may deliver more or less than its
// attributes said.
std::uint64_t InputReader::expected_size() const {
  return std::min(size_in_range(), options_.byte_limit.value_or(unlimited));
}

// Refuses what the handle cannot honour before anything is read, and decides how to read.
Status InputReader::plan(ReadScope scope, bool handle_serves_offsets) {
  const HandleFeatures features =
      TRY(file_.features(options_.resolution.operation)).value_or(HandleFeatures());
  const bool is_whole = scope == ReadScope::WholeStream;

  if (options_.offset != 0 && !handle_serves_offsets && !features.positioned_reads) {
    if (!features.seekable || !file_.is_regular_file())
      return fail("ESPIPE: stream does not support positioned reads");
    // An empty range keeps its position at the offset, so next_chunk ends at once without reading
    // a prefix for nothing.
    if (options_.offset < options_.end) position_ = 0;  // The bytes before the offset are read and dropped.
  }

  const bool size_is_known = features.positioned_reads || (is_whole && features.seekable);
  // A whole-stream read is judged by the full size of the file, even if it starts at an offset.
  const std::uint64_t size = is_whole ? file_.attributes().size : size_in_range();
  if (size_is_known && size > options_.byte_limit.value_or(unlimited))
    return fail("EFBIG: file exceeds read byte limit");

  chunk_size_ = options_.chunk_size.value_or(features.positioned_reads ? file_.preferred_chunk_size()
                                                                       : default_chunk_size);
  // Without a byte limit, a whole-stream read is accepted only for a regular file of known size.
  // Anything else might never end, so next_chunk fails on its first byte, while an empty stream
  // still succeeds.
  bound_required_ = is_whole && !options_.byte_limit && !(file_.is_regular_file() && size_is_known);
  return {};
}

Result<Bytes> InputReader::read_at_position(std::uint64_t size) {
  const OperationContext& context = options_.resolution.operation;
  TRY(begin_operation(context));
  Bytes bytes = TRY(file_.file_system().read(file_.inode(), file_.handle(), position_, size, context));
  // Checked again because the operation may have been cancelled during the read; its bytes are
  // then dropped.
  TRY(begin_operation(context));
  // The range and limit arithmetic in next_chunk relies on never getting more than was asked for.
  if (bytes.size() > size) return fail("EIO: provider exceeded requested read size");
  position_ += bytes.size();
  return bytes;
}

Result<Bytes> InputReader::next_chunk(std::uint64_t maximum) {
  const std::uint64_t step = std::min(chunk_size_, maximum);
  // With an offset of 10 and a step of 4, reads of 4, 4 and 2 bytes are dropped. A stream that
  // ends before the offset counts as empty, not as an error.
  while (position_ < options_.offset) {
    if (TRY(read_at_position(std::min(step, options_.offset - position_))).empty()) return Bytes();
  }
  if (position_ >= options_.end) return Bytes();

  // One byte more than is allowed is asked for, so that an excess shows.
  const std::uint64_t allowed = bound_required_ ? 0 : options_.byte_limit.value_or(unlimited) - delivered_;
  // With a limit of 10 and 8 bytes delivered, up to 3 are asked for: 2 are passed on, 3 are an
  // error. The sum saturates because `allowed` may already be the largest value.
  Bytes chunk = TRY(read_at_position(std::min({step, options_.end - position_, saturating_add(allowed, 1)})));
  if (chunk.size() > allowed) {
    return fail(bound_required_ ? "EFBIG: whole-stream input requires a finite byte bound"
                                : "EFBIG: read byte limit exceeded");
  }
  // Counts only bytes handed out, so a dropped prefix does not use up the byte limit.
  delivered_ += chunk.size();
  return chunk;
}

// The first empty or failed chunk closes the file, and later calls give an empty chunk, even after
// a failure. Since empty means the end, a `maximum` of 0 finishes the reader too.
Result<Bytes> InputReader::read_range(std::uint64_t maximum) {
  if (finished_) return Bytes();
  Result<Bytes> chunk = next_chunk(maximum);
  if (chunk && !chunk->empty()) return chunk;
  finished_ = true;
  return merge_cleanup_error(std::move(chunk), file_.close(/*failed=*/false));
}

Result<Bytes> read_file_blocking(FileSystem& file_system, std::string_view path, const ReadOptions& options) {
  InputReader reader = TRY(InputReader::open(file_system, path, options, ReadScope::WholeStream));
  Bytes bytes;
  TRY(reserve_for_collection(bytes, reader.expected_size()));
  while (true) {
    const Bytes chunk = TRY(reader.read_range(unlimited));
    if (chunk.empty()) return bytes;
    // The size expected at opening may be exceeded, so room is secured before each append, which
    // turns a lack of memory into ENOSPC here.
    TRY(reserve_for_collection(bytes, bytes.size() + chunk.size()));
    append(bytes, chunk);
  }
}

}  // namespace vexa::vfs
