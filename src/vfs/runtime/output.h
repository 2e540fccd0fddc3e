// Writing files by path.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "base/bytes.h"
#include "vfs/runtime/opened_path.h"

namespace vexa::vfs {

struct OutputOptions {
  Disposition disposition = Disposition::Truncate;  // An exclusive one never follows a final link.
  std::optional<std::uint32_t> mode;                // Of a new file.
  bool own = false;  // A lease removes the file if writing fails. Needs an exclusive disposition.
  bool synchronize = false;
  bool write_access = true;
  PathResolutionContext resolution;
};

// A file that is open for writing.
class OutputHandle {
 public:
  // Creates, truncates or opens the file as the options say. With a `size_hint`, an append is refused at once
  // if that many bytes would not fit.
  static Result<OutputHandle> acquire(FileSystem& file_system, std::string_view path,
                                      const OutputOptions& options,
                                      std::optional<std::uint64_t> size_hint = std::nullopt);

  // Once a write has failed, every later one repeats the failure.
  Status write_all_to_handle(ByteView data);

  // Flushes, synchronises if asked, and closes. After a failure it removes the file if a lease owns it, or if
  // it is new and there was no room for a single byte. Includes the outcome of the writes.
  Status finish() &&;

 private:
  OutputHandle(OpenedPath file, OutputOptions options)
      : file_(std::move(file)), options_(std::move(options)) {}

  static Result<OutputHandle> open_existing(PathExpansion path, const OutputOptions& options);
  static Result<OutputHandle> create_missing(PathExpansion path, const OutputOptions& options);

  const OperationContext& context() const { return options_.resolution.operation; }
  Status truncate();
  Result<std::uint64_t> write_once(ByteView chunk);
  Status write_chunks(ByteView data);
  Status make_durable();
  Status close(Status outcome);

  OpenedPath file_;
  OutputOptions options_;
  std::shared_ptr<TreeCleanup> lease_;
  bool created_ = false;
  std::uint64_t position_ = 0;
  Status write_state_;
};

Status write_file_blocking(FileSystem& file_system, std::string_view path, ByteView data,
                           const OutputOptions& options = {});

}  // namespace vexa::vfs
