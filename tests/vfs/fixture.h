// A mounted memory file system with helpers that work by path.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "support/results.h"
#include "vfs/memory/memory_file_system.h"
#include "vfs/runtime/input.h"
#include "vfs/runtime/output.h"
#include "vfs/runtime/removal.h"

namespace vexa::vfs {

using test::error_of;
using test::must;

inline constexpr std::string_view cancelled_text = "ECANCELED: filesystem operation cancelled";
inline constexpr std::string_view missing_text = "ENOENT: missing entry";
inline constexpr std::string_view no_inode_text = "ENOSPC: inode limit exceeded";
inline constexpr std::string_view no_memory_text = "ENOSPC: retained memory or metadata limit exceeded";

std::ostream& operator<<(std::ostream& stream, const FileSystemUsage& usage);

OperationContext cancelled_context();

// Its hook fails with "EIO: injected" from the given call on, counting from 0.
OperationContext failing_from(int call);

class Mount {
 public:
  explicit Mount(const MemoryLimits& limits = {})
      : Mount(mount_memory_file_system(must(new_memory_file_system(limits)))) {}
  explicit Mount(std::shared_ptr<MemoryFileSystem> file_system)
      : root(file_system->root_inode()), file_system_(std::move(file_system)) {}

  MemoryFileSystem& operator*() const { return *file_system_; }
  MemoryFileSystem* operator->() const { return file_system_.get(); }

  FileSystemUsage usage() const { return must(file_system_->usage()); }

  Status write(std::string_view path, std::string_view text, const OutputOptions& options = {}) const;

  // The content, or the text of the failure.
  std::string read(std::string_view path, const ReadOptions& options = {}) const;

  // Builds a tree from words: "d/" is a directory, "d/f=text" a file and "l->target" a link.
  void populate(std::string_view words) const;

  // The whole tree but /dev, in the same words and in the order of a listing.
  std::string dump() const;

  // These do not follow a final link. Only `hold` keeps a lookup.
  InodeRef hold(std::string_view path) const;
  NodeAttributes stat(std::string_view path) const;
  EntrySnapshot snapshot(std::string_view path) const { return stat(path).snapshot.value(); }
  void chmod(std::string_view path, std::uint32_t mode) const;

  HandleRef open(InodeRef inode, AccessMode access_mode = AccessMode::ReadWrite) const {
    return must(file_system_->open(inode, {.access_mode = access_mode}, {}));
  }
  std::string read(InodeRef inode, HandleRef handle) const;

  const InodeRef root;

 private:
  PathExpansion expand(std::string_view path, ExpansionMode mode = ExpansionMode::MustExist) const;
  void dump_into(std::string& words, const std::string& prefix) const;

  std::shared_ptr<MemoryFileSystem> file_system_;
};

}  // namespace vexa::vfs
