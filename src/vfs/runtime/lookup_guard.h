#pragma once

#include <vector>

#include "vfs/file_system.h"

namespace vexa::vfs {

// Owns lookups of a file system that outlives it, and gives them back at the latest when it is destroyed.
class LookupGuard {
 public:
  explicit LookupGuard(FileSystem& file_system) : file_system_(&file_system) {}
  LookupGuard(LookupGuard&&) = default;
  LookupGuard& operator=(LookupGuard&&) = delete;
  ~LookupGuard() { static_cast<void>(forget_lookups()); }

  FileSystem& file_system() const { return *file_system_; }

  void add(InodeRef inode) { inodes_.push_back(inode); }

  // Newest first, and all of them even if some fail. A further call repeats the outcome.
  Status forget_lookups();

  // Forgets the lookups on the way out of a failure.
  Failure abandon(FsError error) { return merge_cleanup_error(std::move(error), forget_lookups()); }

 private:
  FileSystem* file_system_;
  std::vector<InodeRef> inodes_;
  Status outcome_;
};

}  // namespace vexa::vfs
