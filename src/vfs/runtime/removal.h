#pragma once

#include <optional>
#include <string_view>

#include "vfs/runtime/path_expansion.h"

namespace vexa::vfs {

struct RemovalOptions {
  bool recursive = false;  // Needed for any directory, even an empty one.
  bool force = false;      // A missing path is no failure.

  // With `recursive`, removes the directory in one step if it is still as expected.
  std::optional<TreeRemovalRequest> tree_removal;
  PathResolutionContext resolution;
};

// Removes what `path` names; a symbolic link is removed, not followed. Stops at the first failure.
Status remove_path_blocking(FileSystem& file_system, std::string_view path,
                            const RemovalOptions& options = {});

}  // namespace vexa::vfs
