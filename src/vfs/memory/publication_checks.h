// What the three kinds of publication check alike. All need the session and the storage locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "vfs/memory/backup.h"

namespace vexa::vfs {

struct PublicationTarget {
  Slot slot;
  std::vector<Slot> companions;
  std::optional<BackupTarget> backup;
};

enum class PublicationPass : std::uint8_t {
  First,  // Before the content arrives; the state of the destination does not matter yet.
  Final,
};

Result<PublicationTarget> check_publication_target(const MemorySession& session, const Tree& tree,
                                                   InodeRef parent, std::string_view name,
                                                   const PublicationRequest& request, PublicationPass pass);

// The used bytes that go away with the replaced content, so that the new content may have them.
std::uint64_t replaced_content_allowance(const PublicationTarget& target, bool preserve_identity);

// The bytes of the files that die when all these names are replaced.
std::uint64_t batch_replaced_allowance(const std::vector<Slot>& slots);

}  // namespace vexa::vfs
