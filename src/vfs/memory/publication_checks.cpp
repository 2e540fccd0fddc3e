/*
 * Decides whether a publication may go ahead, and how many bytes it frees by what it replaces. The
 * target check turns the names in a request into slots for the destination, the backup and the
 * companions, and compares the destination with the caller's receipt only in the final pass. The
 * slots it returns hold only while the storage stays locked, so each pass has to resolve them
 * anew.
 */
#include "vfs/memory/publication_checks.h"

#include <algorithm>
#include <map>

#include "vfs/memory/guards.h"

namespace vexa::vfs {
namespace {

Status check_destination(const MemorySession& session, const Node* bound, const PublicationRequest& request) {
  // No receipt means that the caller expects the name to be free. With one, the name must still
  // hold exactly the node that was reported.
  if (!request.receipt) {
    if (bound != nullptr) return fail("EEXIST: publication entry exists");
    return {};
  }
  if (!snapshot_matches(*request.receipt, bound, session.id()))
    return fail("EAGAIN: publication entry changed");
  // A null node never matches a receipt, so `bound` is not null from here on. Write permission on
  // the file matters only when its content is replaced in place.
  if (bound->is_directory()) return fail("EINVAL: cannot publish over a directory");
  if (request.preserve_identity && !bound->permits(mode_bits::write))
    return fail("EACCES: publication write denied");
  return {};
}

Result<std::vector<Slot>> check_companions(const MemorySession& session, const Tree& tree, const Slot& target,
                                           const PublicationRequest& request) {
  TRY(check_request_guards(session,
                           {.guards = request.companions, .context = request.preconditions.context}));
  std::vector<Slot> slots;
  for (const RequestGuard& companion : request.companions) {
    Slot slot =
        TRY(guard_device_namespace(session, tree, companion.parent, companion.name, request.preconditions));
    // Companions are unbound after the new entry is installed, so naming the target here would
    // remove what was just published, and a repeated name would be removed twice. A companion that
    // is not bound is accepted.
    const bool is_repeated = slot == target || std::ranges::find(slots, slot) != slots.end();
    if (is_repeated || (slot.bound() != nullptr && slot.bound()->is_directory())) {
      return fail("EINVAL: invalid publication companion");
    }
    slots.push_back(std::move(slot));
  }
  return slots;
}

}  // namespace

Result<PublicationTarget> check_publication_target(const MemorySession& session, const Tree& tree,
                                                   InodeRef parent, std::string_view name,
                                                   const PublicationRequest& request, PublicationPass pass) {
  PublicationTarget target{
      .slot = TRY(guard_device_namespace(session, tree, parent, name, request.preconditions))};
  const Node* bound = target.slot.bound();
  TRY(check_permission_bits(request.mode, "EINVAL: invalid publication mode"));
  // Refuses a hopeless request before its content arrives. Whether the receipt still matches is
  // left to the final pass.
  if (pass == PublicationPass::First && request.preserve_identity &&
      (!request.receipt || bound == nullptr || bound->is_directory())) {
    return fail("EINVAL: identity preservation requires an existing file");
  }
  if (request.backup && !request.companions.empty())
    return fail("ENOTSUP: backup with companion removal unavailable");
  if (request.receipt && request.receipt->owner != session.id())
    return fail("EAGAIN: foreign publication receipt");
  if (pass == PublicationPass::Final) TRY(check_destination(session, bound, request));
  if (request.preserve_identity && request.backup)
    return fail("EINVAL: backup cannot preserve target identity");
  target.backup =
      TRY(check_backup_target(session, tree, target.slot, request.receipt.has_value(), request.backup));
  target.companions = TRY(check_companions(session, tree, target.slot, request));
  return target;
}

std::uint64_t replaced_content_allowance(const PublicationTarget& target, bool preserve_identity) {
  const File* file = target.slot.bound_file();
  if (file == nullptr || target.backup) return 0;
  // Replacing in place drops the old bytes whatever other names the file has. Otherwise they go
  // only if this was its last name and nobody holds it.
  return preserve_identity ? file->size() : batch_replaced_allowance({target.slot});
}

std::uint64_t batch_replaced_allowance(const std::vector<Slot>& slots) {
  std::map<const File*, std::uint64_t> lost_names;
  std::uint64_t bytes = 0;
  for (const Slot& slot : slots) {
    const File* file = slot.bound_file();
    // A file of 100 bytes with two names adds nothing at its first slot and 100 at its second. The
    // equality test adds it once, provided that no slot is repeated.
    if (file != nullptr && ++lost_names[file] == file->names && !file->is_held()) bytes += file->size();
  }
  return bytes;
}

}  // namespace vexa::vfs
