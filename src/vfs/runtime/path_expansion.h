// From a path to the node that it names, through ".", ".." and symbolic links.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vfs/file_system.h"
#include "vfs/runtime/lookup_guard.h"

namespace vexa::vfs {

// What to do when the last component of a path is a symbolic link.
enum class FinalLink : std::uint8_t { Follow, DoNotFollow };

struct PathResolutionContext {
  PathLimits limits;                        // They tighten the file system's own.
  std::optional<InodeRef> start_directory;  // Takes the place of the root, and ".." may not leave it.
  OperationContext operation;
  std::uint64_t default_hop_limit = 40;
  FinalLink final_link = FinalLink::Follow;
};

enum class ExpansionMode : std::uint8_t {
  MustExist,
  MayCreate,     // The last component may be missing.
  MayBeMissing,  // Any component may be missing.
};

struct ResolvedBinding {
  InodeRef parent;
  std::string name;
  InodeRef child;
};

struct ParentAndName {
  InodeRef parent;
  std::string name;
};

struct PathExpansion {
  LookupGuard lookups;               // Keeps all the inodes below valid.
  std::optional<LookupEntry> entry;  // Absent only where the mode lets it be missing.
  std::optional<ParentAndName>
      location;  // Of the entry, or of where MayCreate would put it. The start has none.
  std::string canonical_path;
  std::vector<ResolvedBinding> bindings;  // Every lookup, in order.
};

// Holds nothing after a failure.
Result<PathExpansion> expand_path_components(FileSystem& file_system, std::string_view path,
                                             const PathResolutionContext& context, ExpansionMode mode);

inline Result<PathExpansion> expand_path(FileSystem& file_system, std::string_view path,
                                         const PathResolutionContext& context) {
  return expand_path_components(file_system, path, context, ExpansionMode::MustExist);
}

// The tightest of the file system's limits and the caller's.
PathLimits effective_path_limits(FileSystem& file_system, const PathResolutionContext& context);

Status check_expansion_limits(const PathLimits& limits, PathExtent extent);

}  // namespace vexa::vfs
