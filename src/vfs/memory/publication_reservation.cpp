/*
 * Keeps a publication's claims alive between its locked passes: pins on inodes, room, and an entry
 * among the session's publications in flight. Holdings exist only after a successful reserve, and
 * the destructor undoes exactly those.
 */
#include "vfs/memory/publication_reservation.h"

#include <algorithm>

namespace vexa::vfs {

void PinList::add(const MutationRequest& request) {
  for (const RequestGuard& guard : request.guards) add(guard.parent);
  for (const RetainedAncestor& ancestor : request.retained_ancestors) {
    add(ancestor.parent);
    add(ancestor.node);
  }
}

PublicationReservation::~PublicationReservation() {
  if (held_) {
    // Pins must be released even if the session is poisoned.
    const auto session = session_.lock_even_if_poisoned();
    for (const InodeRef inode : held_->pins.inodes()) session->unpin(inode.number);
    session->in_flight.erase(held_->number);
    held_.reset();
  }
  // Signalled after the session is unlocked and the holdings are gone, so a waiter finds nothing
  // left.
  ended_->cancel();
}

Status PublicationReservation::reserve(MemorySession& session, Tree& tree, PinList pins, std::uint64_t inodes,
                                       std::uint64_t byte_allowance) {
  for (const InodeRef inode : pins.inodes()) TRY(session.resolve_inode(inode));
  if (tree.free_inodes() < inodes) return fail("ENOSPC: publication inode limit exceeded");
  LedgerReservation charge = TRY(tree.ledger().reserve_metadata_unit());
  // Pinning waits until nothing more can fail, because the destructor knows only the pins in
  // `held_`.
  for (const InodeRef inode : pins.inodes()) session.pin(inode.number);
  held_.emplace(Holdings{session.next_number(), std::move(pins), std::move(charge), tree.claim_inodes(inodes),
                         tree.claim_bytes(0), byte_allowance});
  session.in_flight.emplace(held_->number, ended_);
  return {};
}

Status PublicationReservation::reserve_bytes(const Tree& tree, std::uint64_t bytes) {
  const std::uint64_t covered = std::min(held_->byte_allowance, bytes);
  if (tree.free_bytes() < bytes - covered) return fail("ENOSPC: publication byte limit exceeded");
  // With an allowance of 100, requests for 60 and then 70 set aside 0 and then 30.
  held_->byte_allowance -= covered;
  held_->bytes.set(held_->bytes.amount() + bytes - covered);
  return {};
}

void PublicationReservation::give_back_room() {
  held_->inodes.set(0);
  held_->bytes.set(0);
}

}  // namespace vexa::vfs
