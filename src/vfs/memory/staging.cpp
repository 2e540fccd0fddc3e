/*
 * Takes a publication's content from its source one chunk at a time and later joins the chunks
 * into one Content. The storage lock is held only while a chunk is checked against the limits and
 * its room reserved, not while the source is waited for or bytes are copied. Cancellation of the
 * request, of its backup or of the whole file system reaches the source through one shared token,
 * which is tested on both sides of each wait.
 */
#include "vfs/memory/staging.h"

namespace vexa::vfs {
namespace {

// Joins the reasons for which a publication stops waiting into the one token that its source watches.
class Interruption {
 public:
  Interruption(const std::shared_ptr<CancellationToken>& destroyed, const PublicationRequest& request)
      : destroyed_(destroyed) {
    watch(destroyed);
    watch(request.preconditions.context.token);
    if (request.backup) watch(request.backup->preconditions.context.token);
  }

  CancellationToken& token() const { return *token_; }

  Status check() const {
    // Read first: whatever cancelled it is then visible as well.
    const bool interrupted = token_->is_cancelled();
    // Destruction is tested before plain cancellation, so it decides the error when both have
    // happened.
    if (destroyed_->is_cancelled()) return fail("EBADF: filesystem destroyed");
    if (interrupted) return cancelled();
    return {};
  }

 private:
  void watch(const std::shared_ptr<CancellationToken>& cause) {
    if (!cause) return;
    // Registered before the flag is read: in the opposite order, a cancellation between the two
    // steps would be missed. The callback holds its own reference to the token.
    waiters_.push_back(cause->register_cancel_waiter([token = token_] { token->cancel(); }));
    if (cause->is_cancelled()) token_->cancel();
  }

  const std::shared_ptr<CancellationToken> destroyed_;
  const std::shared_ptr<CancellationToken> token_ = std::make_shared<CancellationToken>();
  std::vector<std::shared_ptr<CancelWaiter>> waiters_;
};

Result<Content> stage_chunk(MemoryStorage& storage, const PublicationRequest& request,
                            PublicationReservation& reservation, std::uint64_t received, ByteView chunk) {
  // Judges the running total, not the chunk alone: with a limit of 10 and 8 bytes received, a
  // chunk of 3 makes 11 and fails.
  const std::uint64_t size = received + chunk.size();
  if (size > request.size_limit.value_or(unlimited)) return fail("EFBIG: publication size limit exceeded");
  MemoryLedger* ledger = nullptr;
  {
    const auto tree = TRY(storage.write_lock());
    TRY(tree->check_file_size(size));
    if (request.reserve_capacity) TRY(reservation.reserve_bytes(*tree, chunk.size()));
    // The tree owns the ledger for its whole life, so the pointer stays good after the lock is
    // dropped and the copy below can run without it.
    ledger = &tree->ledger();
  }
  return Content::copy_of(*ledger, chunk);
}

Result<std::vector<Content>> pull_chunks(MemoryStorage& storage, const Interruption& interruption,
                                         const PublicationRequest& request,
                                         PublicationReservation& reservation, ContentSource& source) {
  std::vector<Content> chunks;
  for (std::uint64_t received = 0;;) {
    TRY(interruption.check());
    TRY(begin_operation(request.preconditions.context));
    Result<std::optional<Bytes>> next = source.next_chunk(interruption.token());
    // Comes before the result is unpacked, so a source that fails because it was interrupted
    // reports the interruption and not its own error.
    TRY(interruption.check());
    const std::optional<Bytes> chunk = TRY(std::move(next));
    if (!chunk) return chunks;
    TRY(begin_operation(request.preconditions.context));
    if (chunk->empty()) continue;  // It would take up memory that nothing pays for.
    chunks.push_back(TRY(stage_chunk(storage, request, reservation, received, *chunk)));
    received += chunk->size();
  }
}

}  // namespace

Result<std::vector<Content>> charge_publication_bytes(MemoryStorage& storage,
                                                      const std::shared_ptr<CancellationToken>& destroyed,
                                                      const PublicationRequest& request,
                                                      PublicationReservation& reservation,
                                                      std::unique_ptr<ContentSource> source) {
  const Interruption interruption(destroyed, request);
  Result<std::vector<Content>> chunks = pull_chunks(storage, interruption, request, reservation, *source);
  // Runs after a failed pull too, but its status counts only if the pull succeeded; otherwise the
  // pull's error is the one returned.
  const Status finished = source->finish(interruption.token());
  if (chunks) {
    TRY(interruption.check());
    TRY(finished);
  }
  return chunks;
}

std::uint64_t total_size(const std::vector<Content>& chunks) {
  std::uint64_t size = 0;
  for (const Content& chunk : chunks) size += chunk.size();
  return size;
}

Result<Content> join_staged_chunks(MemoryLedger& ledger, std::vector<Content> chunks) {
  if (chunks.size() == 1) return std::move(chunks.front());
  // No chunks at all also ends up here and gives an empty content.
  Content joined = TRY(Content::with_capacity(ledger, total_size(chunks)));
  for (Content& chunk : chunks) {
    TRY(joined.write(joined.size(), chunk.bytes()));
    // Gives up each chunk as soon as it is copied, so the staged memory shrinks while the join
    // goes on.
    chunk = {};
  }
  return joined;
}

}  // namespace vexa::vfs
