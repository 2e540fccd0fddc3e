// Keeping a replaced entry under a second name, for hard links and publications.
#pragma once

#include <memory>
#include <optional>

#include "vfs/memory/session.h"
#include "vfs/memory/tree.h"
#include "vfs/publication.h"

namespace vexa::vfs {

struct BackupTarget {
  Slot slot;
  bool move_replaced = false;
};

// All that a backup needs, charged but not yet bound.
struct BackupPlan {
  Slot slot;
  std::shared_ptr<Node> copy;  // Null if the replaced entry itself moves.
  LedgerReservation name_charge;

  // What installing it adds to the used bytes.
  std::uint64_t copied_bytes() const;
};

// `replacing` tells whether the request names an entry to replace at `target`.
Result<std::optional<BackupTarget>> check_backup_target(const MemorySession& session, const Tree& tree,
                                                        const Slot& target, bool replacing,
                                                        const std::optional<BackupSpec>& backup);

// With a backup, `target` must be bound.
Result<std::optional<BackupPlan>> create_backup_inode(Tree& tree, const Slot& target,
                                                      const std::optional<BackupTarget>& backup);

// Puts the backup in place, and binds `node` at `target`. `name_charge` is from Tree::reserve_node_charge.
void install_published_entry(Tree& tree, const Slot& target, std::shared_ptr<Node> node,
                             LedgerReservation name_charge, std::optional<BackupPlan> backup, Timestamp now);

}  // namespace vexa::vfs
