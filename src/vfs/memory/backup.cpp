/*
 * Keeps a replaced entry in three steps, which rely on the tree not changing between them. The
 * first finds the backup's slot and checks it, the second makes and charges all that is needed,
 * and the last binds it. The last returns no status, so whatever can be refused has to be refused
 * in the first two.
 */
#include "vfs/memory/backup.h"

#include "vfs/memory/guards.h"

namespace vexa::vfs {
namespace {

// Makes a separate node with the permissions and times of the original. Files and symlinks can be
// copied; a directory gives EINVAL.
Result<std::shared_ptr<Node>> copy_node(Tree& tree, const Node& original) {
  const std::uint32_t permissions = original.mode & mode_bits::permissions;
  std::shared_ptr<Node> copy;
  if (const auto* file = original.as<File>()) {
    // Comes before the copy, so that a file over the budget is refused before a buffer is made for
    // it.
    TRY(tree.check_byte_budget(file->size()));
    Content content = TRY(Content::copy_of(tree.ledger(), file->content->bytes()));
    copy = TRY(tree.new_file(permissions, std::move(content)));
  } else {
    const Symlink* link = TRY(required(original.as<Symlink>(), "EINVAL: invalid backup target kind"));
    copy = TRY(tree.new_symlink(permissions, link->target));
  }
  copy->times = original.times;
  return copy;
}

}  // namespace

// Zero for a moved entry, and also for a copied symlink.
std::uint64_t BackupPlan::copied_bytes() const {
  const File* file = copy ? copy->as<File>() : nullptr;
  return file != nullptr ? file->size() : 0;
}

Result<std::optional<BackupTarget>> check_backup_target(const MemorySession& session, const Tree& tree,
                                                        const Slot& target, bool replacing,
                                                        const std::optional<BackupSpec>& backup) {
  if (!backup) return std::optional<BackupTarget>();
  if (!replacing) return fail("EINVAL: backup requires replacement");
  // A copy has to stay in the target's directory, while a moved entry may go elsewhere. A parent
  // that does not resolve becomes null here and so counts as no sibling.
  if (!backup->move_replaced && session.resolve_inode(backup->parent).value_or(nullptr) != target.parent) {
    return fail("ENOTSUP: backup must be a sibling");
  }
  Slot slot = TRY(guard_device_namespace(session, tree, backup->parent, backup->name, backup->preconditions));
  if (slot == target) return fail("EINVAL: backup must be distinct");
  if (!is_as_expected(backup->expected, slot.bound(), session.id())) {
    // With an expected entry the mismatch means that it changed; without one, the name should have
    // been free.
    return fail(backup->expected ? "EAGAIN: backup changed" : "EEXIST: backup exists");
  }
  if (backup->expected && slot.bound()->is_directory()) return fail("EISDIR: backup is a directory");
  return std::optional(BackupTarget{std::move(slot), backup->move_replaced});
}

Result<std::optional<BackupPlan>> create_backup_inode(Tree& tree, const Slot& target,
                                                      const std::optional<BackupTarget>& backup) {
  if (!backup) return std::optional<BackupPlan>();
  // A backup under a free name leaves one entry more than before. Over a bound name it takes that
  // entry's place, so a full tree can still accept it.
  if (backup->slot.bound() == nullptr && tree.free_inodes() == 0)
    return fail("ENOSPC: backup inode limit exceeded");
  BackupPlan plan{.slot = backup->slot};
  if (!backup->move_replaced) plan.copy = TRY(copy_node(tree, *target.bound()));
  plan.name_charge = TRY(tree.reserve_node_charge(plan.slot));
  return std::optional(std::move(plan));
}

void install_published_entry(Tree& tree, const Slot& target, std::shared_ptr<Node> node,
                             LedgerReservation name_charge, std::optional<BackupPlan> backup, Timestamp now) {
  if (backup) {
    std::shared_ptr<Node> kept = std::move(backup->copy);
    // Without a copy the entry itself moves, so it has to leave the target before it is bound
    // again. The charge that comes off with it goes back onto the target below, in place of the
    // one passed in.
    if (!kept) {
      Binding replaced = tree.unbind(target, now);
      kept = std::move(replaced.node);
      name_charge = std::move(replaced.charge);
    }
    tree.bind(backup->slot, std::move(kept), std::move(backup->name_charge), now);
  }
  tree.bind(target, std::move(node), std::move(name_charge), now);
}

}  // namespace vexa::vfs
