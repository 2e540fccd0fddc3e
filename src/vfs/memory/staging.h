// Taking in the content of a publication while no lock is held.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vfs/memory/publication_reservation.h"
#include "vfs/memory/storage.h"
#include "vfs/publication.h"

namespace vexa::vfs {

// Pulls the source dry, charging each chunk before it is kept, and finishes it. A source that is waiting is
// interrupted when the request is cancelled or `destroyed` is.
Result<std::vector<Content>> charge_publication_bytes(MemoryStorage& storage,
                                                      const std::shared_ptr<CancellationToken>& destroyed,
                                                      const PublicationRequest& request,
                                                      PublicationReservation& reservation,
                                                      std::unique_ptr<ContentSource> source);

std::uint64_t total_size(const std::vector<Content>& chunks);

// Several chunks need room for their total beside them; a single one is used as it is.
Result<Content> join_staged_chunks(MemoryLedger& ledger, std::vector<Content> chunks);

}  // namespace vexa::vfs
