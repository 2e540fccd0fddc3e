#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>

#include "vfs/memory/session.h"
#include "vfs/memory/tree.h"

namespace vexa::vfs {

// The inodes that a request names, and that must stay valid while its content arrives.
class PinList {
 public:
  void add(InodeRef inode) { inodes_.insert(inode); }
  void add(const MutationRequest& request);

  const std::set<InodeRef>& inodes() const { return inodes_; }

 private:
  std::set<InodeRef> inodes_;
};

// What a publication holds while it has no lock: pins, room set aside, and a place among the publications
// that `destroy` waits for. It locks the session when it is destroyed, so it must outlive the passes that use
// it.
class PublicationReservation {
 public:
  explicit PublicationReservation(GuardedSession& session) : session_(session) {}
  PublicationReservation(const PublicationReservation&) = delete;
  PublicationReservation& operator=(const PublicationReservation&) = delete;
  ~PublicationReservation();

  // Called once, and before the other two. All three need the storage write-locked.
  Status reserve(MemorySession& session, Tree& tree, PinList pins, std::uint64_t inodes,
                 std::uint64_t byte_allowance);

  // Sets aside as much of `bytes` as the allowance does not cover.
  Status reserve_bytes(const Tree& tree, std::uint64_t bytes);

  // The final pass counts everything afresh.
  void give_back_room();

 private:
  struct Holdings {
    std::uint64_t number;
    PinList pins;
    LedgerReservation charge;
    TallyShare inodes;
    TallyShare bytes;
    std::uint64_t byte_allowance;
  };

  GuardedSession& session_;
  const std::shared_ptr<CancellationToken> ended_ = std::make_shared<CancellationToken>();
  std::optional<Holdings> held_;
};

}  // namespace vexa::vfs
