// Publishing several files, all or none.
#include <algorithm>
#include <set>

#include "vfs/memory/atomic_step.h"
#include "vfs/memory/guards.h"
#include "vfs/memory/memory_file_system.h"
#include "vfs/memory/publication_checks.h"
#include "vfs/memory/staging.h"

namespace vexa::vfs {
namespace {

// A finished file and the charge for its name, both obtained before the first name is bound.
struct PreparedFile {
  std::shared_ptr<File> file;
  LedgerReservation name_charge;
};

// As much of a request as checking and staging need.
PublicationRequest request_of(const BatchPublication& file, const OperationContext& context) {
  // The observations are left out, because they belong to the whole batch and are checked once
  // when the locks are taken.
  return {.receipt = file.receipt,
          .mode = file.mode,
          .size_limit = file.size_limit,
          .preconditions = {.context = context}};
}

// Runs twice: before the sources are read, to refuse early, and again afterwards, because the
// locks were dropped in between. Only the slots of the second run are used. They come in the order
// of `files`, which lets later steps match them by index.
Result<std::vector<Slot>> check_batch_publications(const MemorySession& session, const Tree& tree,
                                                   const std::vector<BatchPublication>& files,
                                                   const MutationRequest& preconditions) {
  TRY(check_request_guards(session, preconditions));
  std::vector<Slot> slots;
  std::set<Slot> seen;
  for (const BatchPublication& file : files) {
    const PublicationRequest request = request_of(file, preconditions.context);
    Slot slot =
        TRY(check_publication_target(session, tree, file.parent, file.name, request, PublicationPass::Final))
            .slot;
    // Two files for one slot would leave just the later one, though both would be reported as
    // published.
    if (!seen.insert(slot).second) return fail("EINVAL: duplicate batch publication destination");
    // Both sides are null for a free name and equal for a regular file. Any other node has no
    // bound_file, so the two differ.
    if (slot.bound() != slot.bound_file()) return fail("EINVAL: batch target must be a regular file");
    slots.push_back(std::move(slot));
  }
  return slots;
}

// Does all that can fail.
Result<std::vector<PreparedFile>> prepare_files(Tree& tree, const std::vector<BatchPublication>& files,
                                                const std::vector<Slot>& slots,
                                                std::vector<Content> contents) {
  // Only names that are still free need an inode: three files of which one replaces an existing
  // file need two.
  const std::uint64_t new_names = std::ranges::count(slots, nullptr, &Slot::bound);
  if (new_names > tree.free_inodes()) return fail("ENOSPC: batch inode limit exceeded");
  // Has to be summed up before the loop, which moves the contents away.
  const std::uint64_t size = total_size(contents);
  std::vector<PreparedFile> prepared;
  for (std::size_t i = 0; i < files.size(); ++i) {
    LedgerReservation name = TRY(tree.reserve_node_charge(slots[i]));
    auto file = TRY(tree.new_file(files[i].mode.value_or(default_file_permissions), std::move(contents[i])));
    file->set_times(files[i].access_time, files[i].modification_time);
    prepared.push_back({std::move(file), std::move(name)});
  }
  // Nothing is bound yet, so a batch refused here leaves all its names as they were.
  if (size > tree.free_bytes(batch_replaced_allowance(slots)))
    return fail("ENOSPC: batch byte limit exceeded");
  return prepared;
}

}  // namespace

// Works in three phases: check and reserve under the locks, read the sources without holding the
// session or the write locks, then lock, check again and bind. The reservation is declared first
// and lives until the return, so it spans all three. A source that fails ends the call before any
// name has changed.
Result<std::vector<LookupEntry>> MemoryFileSystem::publish_batch(std::vector<BatchPublication> files,
                                                                 const MutationRequest& preconditions) {
  PublicationReservation reservation(session_);
  TRY(begin_batch(files, preconditions, reservation));
  std::vector<Content> contents;
  for (BatchPublication& file : files) {
    const PublicationRequest request = request_of(file, preconditions.context);
    // Moves only the source out of `file`; its name, parent, mode and times are still needed by
    // complete_batch.
    auto chunks =
        TRY(charge_publication_bytes(*storage_, destroyed_, request, reservation, std::move(file.source)));
    // Taken after the chunks are staged and dropped at the end of each turn, so this lock is not
    // held while a source is read.
    const auto tree = TRY(storage_->read_lock());
    contents.push_back(TRY(join_staged_chunks(tree->ledger(), std::move(chunks))));
  }
  return complete_batch(files, preconditions, std::move(contents));
}

// Both locks end with this function. What has to outlast them, the parents and the preconditions,
// is handed to the reservation as pins. The session is locked before the storages, and
// complete_batch must keep the same order.
Status MemoryFileSystem::begin_batch(const std::vector<BatchPublication>& files,
                                     const MutationRequest& preconditions,
                                     PublicationReservation& reservation) {
  const auto session = TRY(lock_session());
  const AtomicGuard tree = TRY(lock_and_validate_observations(*storage_, preconditions));
  TRY(check_batch_publications(*session, *tree, files, preconditions));
  PinList pins;
  pins.add(preconditions);
  for (const BatchPublication& file : files) pins.add(file.parent);
  return reservation.reserve(*session, *tree, std::move(pins), 0, 0);
}

// Does everything from the last check to the last bind under one hold of the locks, so no other
// writer sees or changes a batch that is half bound.
Result<std::vector<LookupEntry>> MemoryFileSystem::complete_batch(const std::vector<BatchPublication>& files,
                                                                  const MutationRequest& preconditions,
                                                                  std::vector<Content> contents) {
  const auto session = TRY(lock_session());
  const AtomicGuard tree = TRY(lock_and_validate_observations(*storage_, preconditions));
  const std::vector<Slot> slots = TRY(check_batch_publications(*session, *tree, files, preconditions));
  std::vector<PreparedFile> prepared = TRY(prepare_files(*tree, files, slots, std::move(contents)));
  // The last point at which the context can stop the batch. Once the loop below has bound a name,
  // giving up would leave some files published and others not.
  TRY(begin_operation(preconditions.context));

  std::vector<LookupEntry> entries;
  entries.reserve(slots.size());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    // Passes the file's own birth time as the time of the change, so the two agree.
    tree->bind(slots[i], prepared[i].file, std::move(prepared[i].name_charge), prepared[i].file->times.birth);
    entries.push_back(TRY(session->register_lookup(*prepared[i].file)));  // A first lookup cannot fail.
  }
  return entries;
}

}  // namespace vexa::vfs
