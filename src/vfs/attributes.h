// How nodes are named across the FileSystem interface, and what is reported about them.
#pragma once

#include <compare>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "base/result.h"

namespace vexa::vfs {

// A node that a caller has looked up. It stays valid until every lookup is forgotten and every handle
// released.
struct InodeRef {
  std::uint64_t file_system = 0;
  std::uint64_t number = 0;

  auto operator<=>(const InodeRef&) const = default;  // NOLINT(modernize-use-nullptr)
};

struct HandleRef {
  std::uint64_t file_system = 0;
  std::uint64_t number = 0;

  bool operator==(const HandleRef&) const = default;
};

// What makes a node the same node across lookups, names and mounts.
struct NodeIdentity {
  std::uint64_t storage = 0;
  std::uint64_t number = 0;

  bool operator==(const NodeIdentity&) const = default;
};

// A node in one state, as one mount saw it. Requests carry it to say "only if this has not changed".
struct EntrySnapshot {
  NodeIdentity identity;
  std::uint64_t owner = 0;  // The id of the mount.
  std::uint64_t revision = 0;
  std::shared_ptr<const void> retained;  // For file systems that need more; never set by the memory one.

  bool operator==(const EntrySnapshot&) const = default;
};

enum class NodeKind : std::uint8_t { File, Directory, Symlink, Device };

// The bits of a POSIX mode. There is one user, so only the owner's permissions are ever consulted.
namespace mode_bits {
inline constexpr std::uint32_t regular_file = 0100000;
inline constexpr std::uint32_t directory = 0040000;
inline constexpr std::uint32_t symlink = 0120000;
inline constexpr std::uint32_t character_device = 0020000;
inline constexpr std::uint32_t permissions = 07777;
inline constexpr std::uint32_t read = 0400;
inline constexpr std::uint32_t write = 0200;
inline constexpr std::uint32_t search = 0100;
}  // namespace mode_bits

// Nanoseconds since the Unix epoch.
using Timestamp = __int128;

struct NodeTimes {
  Timestamp access = 0;
  Timestamp modification = 0;
  Timestamp change = 0;
  Timestamp birth = 0;

  bool operator==(const NodeTimes&) const = default;
};

struct NodeAttributes {
  NodeKind kind = NodeKind::File;
  std::uint32_t mode = 0;
  std::uint64_t size = 0;
  std::uint64_t link_count = 0;
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  NodeIdentity identity;
  NodeTimes times;
  std::optional<EntrySnapshot> snapshot;  // Absent for nodes that keep no revision.
  std::optional<std::uint64_t> preferred_io_size;
  bool wants_remove_recursive = false;  // The directory is to be removed whole, not emptied name by name.
};

// Whoever receives one owns one lookup of `inode`, to be given back with FileSystem::forget.
struct LookupEntry {
  InodeRef inode;
  NodeAttributes attributes;
};

inline constexpr std::uint64_t max_file_offset = std::numeric_limits<std::int64_t>::max();

inline Status check_signed_offset(std::uint64_t offset) {
  if (offset > max_file_offset) return fail("EINVAL: offset exceeds signed off_t");
  return {};
}

}  // namespace vexa::vfs
