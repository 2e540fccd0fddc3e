// The arguments and replies of the FileSystem operations, publication apart.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vfs/attributes.h"
#include "vfs/leases.h"
#include "vfs/preconditions.h"

namespace vexa::vfs {

// The bits of the mask that FileSystem::access takes.
namespace access_mask {
inline constexpr std::uint32_t read = 4;
inline constexpr std::uint32_t write = 2;
inline constexpr std::uint32_t search = 1;
}  // namespace access_mask

enum class AccessMode : std::uint8_t { ReadOnly, WriteOnly, ReadWrite };

struct OpenRequest {
  AccessMode access_mode = AccessMode::ReadOnly;
  bool admit_device = false;  // Must be set for a character device, and for nothing else.
  bool append = false;
  bool synchronize = false;
};

struct HandleFeatures {
  bool positioned_reads = false;
  bool regular_file = false;
  bool seekable = false;
  bool synchronizable = false;

  bool operator==(const HandleFeatures&) const = default;
};

struct WriteOutcome {
  std::optional<std::uint64_t> end_position;  // Absent for a device.
  std::uint64_t written = 0;
};

// What becomes of a file that is there already, and where writes go.
enum class Disposition : std::uint8_t { Truncate, Exclusive, Append, ExclusiveAppend };

constexpr bool is_exclusive(Disposition disposition) {
  return disposition == Disposition::Exclusive || disposition == Disposition::ExclusiveAppend;
}

constexpr bool appends(Disposition disposition) {
  return disposition == Disposition::Append || disposition == Disposition::ExclusiveAppend;
}

struct CreateRequest {
  EntryPrecondition precondition;
  std::optional<std::uint32_t> mode;  // Of a new file; 0666 if absent.
  AccessMode access_mode = AccessMode::WriteOnly;
  Disposition disposition = Disposition::Truncate;
  bool synchronize = false;
  bool cleanup_lease = false;
  MutationRequest mutation;
};

enum class CreateOutcome : std::uint8_t { Created, Opened, Truncated };

struct CreateReply {
  LookupEntry entry;
  HandleRef handle;
  std::shared_ptr<TreeCleanup> lease;
  CreateOutcome outcome = CreateOutcome::Created;
};

struct MkdirRequest {
  EntryPrecondition precondition;
  std::optional<std::uint32_t> mode;          // 0777 if absent.
  std::optional<std::uint32_t> restore_mode;  // Asks for a ModeRestore, which records the retained ancestors.
  bool cleanup_lease = false;
  MutationRequest mutation;
};

struct MkdirReply {
  LookupEntry entry;
  std::shared_ptr<TreeCleanup> cleanup;
  std::shared_ptr<ModeRestore> mode_restore;
};

struct RemoveRequest {
  std::optional<EntrySnapshot> expected;
  bool want_reply = false;
  MutationRequest mutation;
};

// Both as they are after the removal. Neither carries a lookup.
struct RemoveReply {
  LookupEntry removed;
  LookupEntry parent;
};

struct TreeRemovalRequest {
  EntrySnapshot expected;
  MutationRequest mutation;
};

struct RenameRequest {
  bool no_replace = false;
  MutationRequest mutation;
};

struct AnonymousFile {
  LookupEntry entry;
  HandleRef handle;  // Open for reading and writing.
};

struct AttributeChange {
  std::optional<Timestamp> access_time;
  std::optional<Timestamp> modification_time;
  std::optional<std::uint64_t> size;
  std::optional<std::uint32_t> mode;
  std::optional<std::uint32_t> owner;
  std::optional<std::uint32_t> group;

  bool operator==(const AttributeChange&) const = default;
};

struct AttributeRequest {
  std::optional<EntrySnapshot> expected;
  MutationRequest mutation;
};

struct DirectoryEntry {
  std::string name;
  std::uint64_t cookie = 0;  // Resumes the listing after this entry.
  NodeKind kind = NodeKind::File;

  bool operator==(const DirectoryEntry&) const = default;
};

struct DirectoryListing {
  std::vector<DirectoryEntry> entries;
  bool end = false;
};

// One symbolic link that a path walk followed.
struct SymlinkResolution {
  InodeRef root;
  InodeRef parent;
  std::string name;
  std::string path;  // From `root`, as it stood when the link was met.
  bool is_final = false;
  bool root_is_retained = false;
};

}  // namespace vexa::vfs
