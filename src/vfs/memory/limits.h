#pragma once

#include <cstdint>

#include "base/arithmetic.h"

namespace vexa::vfs {

// What one memory file system may hold. Every limit may be reached exactly.
struct MemoryLimits {
  std::uint64_t max_total_bytes = unlimited;  // The lengths of all files together.
  std::uint64_t max_file_bytes = unlimited;
  std::uint64_t max_retained_bytes =
      unlimited;  // Buffers by their capacity, snapshots, names and link targets.
  std::uint64_t max_metadata_units = unlimited;  // One for each node, name, handle and publication in flight.
  std::uint64_t max_inodes = unlimited;          // Names, the root included, and files that have none.
  std::uint64_t max_symlink_hops = unlimited;
  std::uint64_t max_path_bytes = unlimited;
  std::uint64_t max_path_components = unlimited;
};

}  // namespace vexa::vfs
