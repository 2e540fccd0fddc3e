// Publishing one file or one symbolic link.
#include "vfs/memory/atomic_step.h"
#include "vfs/memory/memory_file_system.h"
#include "vfs/memory/publication_checks.h"
#include "vfs/memory/staging.h"
#include "vfs/memory/tree_cleanup.h"

namespace vexa::vfs {
namespace {

// Gathers the inodes named anywhere in the request, since the final pass must resolve them again
// after a time without locks. An inode named twice is kept once.
PinList pins_of(InodeRef parent, const PublicationRequest& request) {
  PinList pins;
  pins.add(parent);
  pins.add(request.preconditions);
  for (const RequestGuard& companion : request.companions) pins.add(companion.parent);
  if (request.backup) {
    pins.add(request.backup->parent);
    pins.add(request.backup->preconditions);
  }
  return pins;
}

// A free destination with a free backup name gives 2, and a replaced one with a free backup name
// gives 1. Companions that will be removed are not subtracted.
std::uint64_t count_new_names(const PublicationTarget& target) {
  return (target.slot.bound() == nullptr ? 1 : 0) +
         (target.backup && target.backup->slot.bound() == nullptr ? 1 : 0);
}

// The node itself stays, so its other names lead to the new content too.
Status replace_content(const Slot& slot, Content content, const PublicationRequest& request) {
  File* file = TRY(required(slot.bound_file(), "EINVAL: identity preservation requires a regular file"));
  const Timestamp now = wall_clock();
  file->replace_content(std::move(content));
  if (request.mode) file->set_permissions(*request.mode);
  file->stamp_modification(now);
  // The stamp above sets the modification time to now, so the requested times must come after it
  // or they would be lost.
  file->set_times(request.access_time, request.modification_time);
  slot.parent->touch(now);
  return {};
}

// Installs the content either into the existing node or as a new node under the name. The target
// must have passed the final check under the same lock.
Status install_file(Tree& tree, const PublicationTarget& target, std::vector<Content> chunks,
                    const PublicationRequest& request) {
  std::optional<BackupPlan> backup = TRY(create_backup_inode(tree, target.slot, target.backup));
  const std::uint64_t size = total_size(chunks);
  const std::uint64_t room = tree.free_bytes(replaced_content_allowance(target, request.preserve_identity));
  // The new content and the bytes copied for a backup must fit together: 300 new and 100 copied
  // need room for 400. The room already includes what the replaced content gives back.
  if (size + (backup ? backup->copied_bytes() : 0) > room) return fail("ENOSPC: byte limit exceeded");
  if (target.slot.bound() == nullptr) TRY(tree.check_inode_room());
  Content content = TRY(join_staged_chunks(tree.ledger(), std::move(chunks)));
  // Leaves before a name or node is reserved, as neither is new. No backup can be pending here,
  // because the target check refuses one together with identity preservation.
  if (request.preserve_identity) return replace_content(target.slot, std::move(content), request);

  // The name and the node are paid for before the entry is installed, so running out of room here
  // leaves the old entry bound.
  LedgerReservation name = TRY(tree.reserve_node_charge(target.slot));
  auto file = TRY(tree.new_file(request.mode.value_or(default_file_permissions), std::move(content)));
  const Timestamp born = file->times.birth;  // The parent is stamped at the same instant.
  file->set_times(request.access_time, request.modification_time);
  install_published_entry(tree, target.slot, std::move(file), std::move(name), std::move(backup), born);
  return {};
}

Status check_symlink_options(const PublicationRequest& request) {
  // This combination is tested first so that it gets its own error; the general test below would
  // otherwise report ENOTSUP. A backup without the other options passes.
  if (request.preserve_identity && request.backup && request.backup->move_replaced) {
    return fail("EINVAL: backup cannot preserve target identity");
  }
  if (request.register_cleanup || request.preserve_identity || request.reserve_capacity ||
      !request.companions.empty()) {
    return fail("ENOTSUP: symlink publication option unavailable");
  }
  return {};
}

}  // namespace

Result<PublishedFile> MemoryFileSystem::publish_file(InodeRef parent, std::string_view name,
                                                     std::unique_ptr<ContentSource> source,
                                                     const PublicationRequest& request) {
  // Declared before the passes because its destructor locks the session, which must no longer be
  // locked by then. On an early return it also gives up whatever was reserved.
  PublicationReservation reservation(session_);
  TRY(begin_publication(parent, name, request, reservation));
  // The locks of the first pass are gone by now, so a slow source does not hold them.
  auto chunks = TRY(charge_publication_bytes(*storage_, destroyed_, request, reservation, std::move(source)));
  return complete_publication(parent, name, request, reservation, std::move(chunks));
}

Status MemoryFileSystem::begin_publication(InodeRef parent, std::string_view name,
                                           const PublicationRequest& request,
                                           PublicationReservation& reservation) {
  const auto session = TRY(lock_session());
  const AtomicGuard tree =
      TRY(lock_and_validate_observations(*storage_, request.preconditions, request.backup));
  const auto target =
      TRY(check_publication_target(*session, *tree, parent, name, request, PublicationPass::First));
  // Inodes are set aside only on request. Without that, others may take the last ones while the
  // content arrives, and the final pass then fails.
  return reservation.reserve(*session, *tree, pins_of(parent, request),
                             request.reserve_capacity ? count_new_names(target) : 0,
                             replaced_content_allowance(target, request.preserve_identity));
}

Result<PublishedFile> MemoryFileSystem::complete_publication(InodeRef parent, std::string_view name,
                                                             const PublicationRequest& request,
                                                             PublicationReservation& reservation,
                                                             std::vector<Content> chunks) {
  // Others may have changed the tree since the first pass, so the guards and the target are
  // checked again from the start.
  const auto session = TRY(lock_session());
  const AtomicGuard tree =
      TRY(lock_and_validate_observations(*storage_, request.preconditions, request.backup));
  // Room still set aside would count against this publication's own checks: if it had claimed the
  // last inode, the check for a free one would fail. Nobody else can take the room meanwhile, as
  // the storage is locked until the entry is installed.
  reservation.give_back_room();
  const auto target =
      TRY(check_publication_target(*session, *tree, parent, name, request, PublicationPass::Final));
  // Locked before the tree changes, so a failure here publishes nothing.
  const auto cleanups = TRY(cleanups_->lock_if(request.register_cleanup));
  TRY(install_file(*tree, target, std::move(chunks), request));
  // Companions go only once the new file is in place, so a failed installation leaves them alone.
  for (const Slot& companion : target.companions) {
    if (companion.bound() != nullptr) tree->unbind(companion);
  }
  // The slot is looked up again, which finds the new node or the one whose identity was kept.
  PublishedFile published{.entry = TRY(session->register_lookup(*target.slot.bound()))};
  if (cleanups) {
    published.lease =
        lease_entry(*session, **cleanups, target.slot, std::make_shared<OwnedOutput>(target.slot));
  }
  return published;
}

// The target text is already at hand, so a single locked pass does everything, with the final
// checks and no reservation.
Result<LookupEntry> MemoryFileSystem::publish_symlink(InodeRef parent, std::string_view name,
                                                      std::string_view target,
                                                      const PublicationRequest& request) {
  TRY(check_symlink_options(request));
  const auto session = TRY(lock_session());
  const AtomicGuard tree =
      TRY(lock_and_validate_observations(*storage_, request.preconditions, request.backup));
  const auto place =
      TRY(check_publication_target(*session, *tree, parent, name, request, PublicationPass::Final));
  TRY(tree->check_symlink_target(target));
  if (target.size() > request.size_limit.value_or(unlimited)) {
    return fail("EFBIG: symlink target exceeds publication limit");
  }
  TRY(tree->check_inode_room(1, place.slot.bound() != nullptr ? 1 : 0));
  const auto link = TRY(tree->new_symlink(request.mode.value_or(all_permissions), target));
  link->set_times(request.access_time, request.modification_time);
  // As with a file, the backup and the name are prepared before the destination is touched.
  std::optional<BackupPlan> backup = TRY(create_backup_inode(*tree, place.slot, place.backup));
  LedgerReservation name_reservation = TRY(tree->reserve_node_charge(place.slot));
  install_published_entry(*tree, place.slot, link, std::move(name_reservation), std::move(backup),
                          link->times.birth);
  // `link` still shares the node after the installation, so it can be used directly.
  return session->register_lookup(*link);
}

}  // namespace vexa::vfs
