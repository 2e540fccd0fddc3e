// Reading files by path.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/bytes.h"
#include "vfs/runtime/opened_path.h"

namespace vexa::vfs {

struct ReadOptions {
  std::optional<std::uint64_t> byte_limit;  // More data is a failure, never a shorter result.
  std::uint64_t offset = 0;
  std::uint64_t end = max_file_offset;  // Exclusive.
  std::optional<std::uint64_t> chunk_size;
  PathResolutionContext resolution;
};

enum class ReadScope : std::uint8_t {
  Range,
  WholeStream,  // The limit is held against the size of the file, and a source without a size needs one.
};

// Hands out a range of a file chunk by chunk. It closes the file at the end of the data or the first failure.
class InputReader {
 public:
  // A regular file is read as it is now, whatever happens to it later.
  static Result<InputReader> open(FileSystem& file_system, std::string_view path, const ReadOptions& options,
                                  ReadScope scope);

  // The bytes that the range holds if the size of the file is to be believed, and at most the limit.
  std::uint64_t expected_size() const;

  // At most `maximum` bytes, which must be positive; none means the end.
  Result<Bytes> read_range(std::uint64_t maximum);

 private:
  InputReader(OpenedPath file, const ReadOptions& options);

  std::uint64_t size_in_range() const;
  Status plan(ReadScope scope, bool handle_serves_offsets);
  Result<Bytes> read_at_position(std::uint64_t size);
  Result<Bytes> next_chunk(std::uint64_t maximum);

  OpenedPath file_;
  ReadOptions options_;
  std::uint64_t position_;
  std::uint64_t chunk_size_ = default_chunk_size;
  std::uint64_t delivered_ = 0;
  bool bound_required_ = false;
  bool finished_ = false;
};

// `read_file_blocking(file_system, "/page.png", {.byte_limit = limit})`
Result<Bytes> read_file_blocking(FileSystem& file_system, std::string_view path,
                                 const ReadOptions& options = {});

}  // namespace vexa::vfs
