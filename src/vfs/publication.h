// Publication installs content that was staged outside the namespace in one step: others see the old entry or
// the whole new one, and a failure changes nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "vfs/leases.h"
#include "vfs/preconditions.h"

namespace vexa::vfs {

// Produces the bytes of a published file. No file-system lock is held during its calls. They may block, but
// must return once `interrupt` is cancelled; what they return then is ignored.
class ContentSource {
 public:
  virtual ~ContentSource() = default;

  // Absent at the end of the content.
  virtual Result<std::optional<Bytes>> next_chunk(CancellationToken& interrupt) = 0;

  // Called once when the pulling stops, for whatever reason.
  virtual Status finish(CancellationToken& interrupt) = 0;
};

// Keeps a replaced entry under another name.
struct BackupSpec {
  InodeRef parent;
  std::string name;
  std::optional<EntrySnapshot> expected;  // The older backup to replace; without it the name must be free.
  bool move_replaced = false;             // Otherwise the backup is a copy, and must be a sibling.
  MutationRequest preconditions;
};

struct AtomicLinkRequest {
  EntryPrecondition destination;  // Only a snapshot allows a replacement.
  std::optional<BackupSpec> backup;
  MutationRequest preconditions;
};

using PublicationReceipt = EntrySnapshot;

struct PublicationRequest {
  std::optional<PublicationReceipt> receipt;  // The entry to replace; without it the name must be free.
  std::optional<std::uint32_t> mode;
  std::optional<Timestamp> access_time;
  std::optional<Timestamp> modification_time;
  std::optional<std::uint64_t> size_limit;
  std::optional<BackupSpec> backup;
  MutationRequest preconditions;

  // These are refused for a symbolic link.
  std::vector<RequestGuard> companions;  // Removed in the same step.
  bool register_cleanup = false;
  bool preserve_identity = false;  // The replaced file keeps its inode and gets the new content.
  bool reserve_capacity = false;   // Inodes and bytes are set aside while the content arrives.
};

struct PublishedFile {
  LookupEntry entry;
  std::shared_ptr<TreeCleanup> lease;
};

struct BatchPublication {
  InodeRef parent;
  std::string name;
  std::unique_ptr<ContentSource> source;
  std::optional<PublicationReceipt> receipt;
  std::optional<std::uint32_t> mode;
  std::optional<Timestamp> access_time;
  std::optional<Timestamp> modification_time;
  std::optional<std::uint64_t> size_limit;
};

}  // namespace vexa::vfs
