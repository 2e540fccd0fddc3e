/*
 * Runs a command's file accesses under its budget, in a fixed order: the helpers check and charge
 * the budget, bound the path and build the options, and only then is the escaped path decoded and
 * handed to the file system. The options carry the budget's token, so cancelling it also stops the
 * path walk and the reads. Input is bounded by the reader's byte limit, while output is charged in
 * full before the write begins.
 */
#include "vfs/runtime/command_files.h"

#include "vfs/escaped_bytes.h"
#include "vfs/runtime/input.h"
#include "vfs/runtime/output.h"

namespace vexa::vfs {
namespace {

Result<PathResolutionContext> begin_path_operation(ExecutionBudget& budget, std::string_view path) {
  const std::uint64_t max_components = budget.limits().max_path_components;
  TRY(budget.check_budget());
  TRY(budget.charge_filesystem_operation());
  // Comes after the charge, so a path that is refused here has still cost one operation.
  TRY(check_path_argument(max_components, path));
  return PathResolutionContext{.limits = {.max_components = max_components},
                               .operation = {.token = budget.token()}};
}

Result<ReadOptions> begin_input(ExecutionBudget& budget, std::string_view path, FinalLink final_link) {
  ReadOptions options{.byte_limit = budget.limits().max_input_bytes};
  options.resolution = TRY(begin_path_operation(budget, path));
  options.resolution.final_link = final_link;
  return options;
}

// The limit's text takes the place of the reader's; a clean-up failure that was joined to that stays.
Failure record_input_limit(ExecutionBudget& budget, std::string_view read_error) {
  const Failure limit = budget.record_limit_error("maxInputBytes", budget.limits().max_input_bytes);
  // Without a "; " the search gives npos, which the minimum turns into the text's length, so
  // nothing is appended. From "EFBIG: read byte limit exceeded; EIO: x" the part "; EIO: x" is
  // kept.
  const std::size_t joint = std::min(read_error.find("; "), read_error.size());
  return fail("{}{}", limit.value().message, read_error.substr(joint));
}

}  // namespace

Result<NodeAttributes> prepare_output_path(FileSystem& file_system, ExecutionBudget& budget,
                                           std::string_view path) {
  const PathResolutionContext context = TRY(begin_path_operation(budget, path));
  PathExpansion expansion = TRY(expand_path(file_system, decode_escaped_bytes(path), context));
  // The walk's lookups are given back before returning, since only the attributes leave this
  // function. If that fails, so does the call.
  TRY(expansion.lookups.forget_lookups());
  return expansion.entry->attributes;
}

Result<Bytes> read_input_limited(FileSystem& file_system, ExecutionBudget& budget, std::string_view path,
                                 FinalLink final_link) {
  const ReadOptions options = TRY(begin_input(budget, path, final_link));
  Result<Bytes> bytes = read_file_blocking(file_system, decode_escaped_bytes(path), options);
  // InputReader gives the first text when the size is known to be too large before reading, and
  // the second when the excess shows up during reading. Other failures pass through and are not
  // recorded as a limit error.
  if (failed_with(bytes, "EFBIG: file exceeds read byte limit") ||
      failed_with(bytes, "EFBIG: read byte limit exceeded")) {
    return record_input_limit(budget, bytes.error().message);
  }
  return bytes;
}

// Compares chunk by chunk and cuts the matched part off the front of `expected`. For "abcd", the
// chunks "ab" and "cd" leave it empty, and the empty chunk at the end then gives true.
Result<bool> input_equals(FileSystem& file_system, ExecutionBudget& budget, std::string_view path,
                          FinalLink final_link, ByteView expected) {
  const ReadOptions options = TRY(begin_input(budget, path, final_link));
  InputReader reader =
      TRY(InputReader::open(file_system, decode_escaped_bytes(path), options, ReadScope::WholeStream));
  while (true) {
    const Bytes chunk = TRY(reader.read_range(unlimited));
    // One test ends the loop in three cases: the file has ended, a byte differs, or the chunk is
    // longer than what is left of `expected`. Only the first can give true, and only if nothing is
    // left to match.
    if (chunk.empty() || !as_text(expected).starts_with(as_text(chunk)))
      return chunk.empty() && expected.empty();
    expected = expected.subspan(chunk.size());
  }
}

Status write_output_limited(FileSystem& file_system, ExecutionBudget& budget, std::string_view path,
                            ByteView data) {
  const OutputOptions options{.resolution = TRY(begin_path_operation(budget, path))};
  // A refused charge returns before the file is created or changed. The charge is not taken back
  // if the write then fails.
  TRY(budget.charge_output_bytes(data.size()));
  return write_file_blocking(file_system, decode_escaped_bytes(path), data, options);
}

}  // namespace vexa::vfs
