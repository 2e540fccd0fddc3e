#include "vfs/memory/memory_file_system.h"

#include <atomic>

#include "vfs/memory/mode_restore.h"
#include "vfs/memory/tree_cleanup.h"

namespace vexa::vfs {
namespace {

constexpr std::string_view session_poisoned = "EIO: FUSE session lock poisoned";

std::uint64_t next_file_system_id() {
  static std::atomic<std::uint64_t> next = 1;
  return next++;
}

// Closes every lease, whatever becomes of the others. `outcome` keeps the first failure.
template <typename Leases>
void close_at_teardown(const Leases& leases, Status& outcome) {
  for (const auto& [id, lease] : leases) {
    Status closed = lease->close_at_teardown();
    if (outcome) outcome = std::move(closed);
  }
}

}  // namespace

MemoryFileSystem::MemoryFileSystem(std::shared_ptr<MemoryStorage> storage)
    : storage_(std::move(storage)), id_(next_file_system_id()), session_(id_, storage_->root()) {}

Result<GuardedSession::Exclusive> MemoryFileSystem::lock_session() {
  auto session = TRY(session_.lock(session_poisoned));
  if (destroyed_->is_cancelled()) return fail("EBADF: filesystem destroyed");
  return session;
}

Result<FileSystemUsage> MemoryFileSystem::usage() {
  const auto session = TRY(session_.lock(session_poisoned));
  const auto tree = TRY(storage_->read_lock());
  const LedgerAmount retained = tree->ledger().used();
  return FileSystemUsage{tree->used_bytes(), retained.bytes, retained.units, tree->used_inodes(),
                         session->usage()};
}

std::optional<PathLimits> MemoryFileSystem::path_limits() {
  const auto tree = storage_->read_lock();
  if (!tree) return std::nullopt;
  return (*tree)->path_limits();
}

bool MemoryFileSystem::storage_flag() { return storage_->read_lock().has_value(); }

Status MemoryFileSystem::destroy() {
  destroyed_->cancel();

  // A copy: each publication needs the session once more, to take itself out.
  const auto in_flight = TRY(session_.lock("EIO: session lock poisoned"))->in_flight;
  for (const auto& [number, ended] : in_flight) ended->wait_until_cancelled();

  const auto session = TRY(session_.lock(session_poisoned));
  if (!session->teardown_result) TRY(tear_down(*session));
  return *session->teardown_result;
}

// A failure of its own is not recorded, so that a later call tries again.
Status MemoryFileSystem::tear_down(MemorySession& session) {
  const auto cleanups = TRY(cleanups_->take_all());
  const auto mode_restores = TRY(mode_restores_->take_all());
  Status outcome;
  // Modes first: a removal may need the permissions that they give back.
  close_at_teardown(mode_restores, outcome);
  close_at_teardown(cleanups, outcome);
  session.clear();
  session.teardown_result = std::move(outcome);
  return {};
}

}  // namespace vexa::vfs
