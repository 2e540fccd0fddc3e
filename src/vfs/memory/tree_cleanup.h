#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "vfs/leases.h"
#include "vfs/memory/lease_registry.h"
#include "vfs/memory/storage.h"

namespace vexa::vfs {

// A leased file as its creator last left it. The lease shares it with the creating handle, whose changes
// advance `revision`; any other change ends the ownership. Guarded by the storage's lock.
struct OwnedOutput {
  // Of what is bound at `slot` now.
  explicit OwnedOutput(const Slot& slot);

  Status check_unchanged() const;

  std::shared_ptr<const Directory> parent;
  std::string name;
  NodeIdentity identity;
  std::uint64_t revision;
};

class MemoryTreeCleanup final : public TreeCleanup {
 public:
  static constexpr std::string_view registry_poisoned = "EIO: cleanup registry poisoned";

  // A lease on what is bound at `slot` now. Without `owned_output`, the entry may change and stay owned.
  MemoryTreeCleanup(std::uint64_t id, std::shared_ptr<MemoryStorage> storage,
                    std::weak_ptr<CleanupRegistry> registry, const Slot& slot,
                    std::shared_ptr<OwnedOutput> owned_output);

  std::string debug_text() const override;
  Status cleanup(std::span<const Observation> observations, const OperationContext& context) override;
  Status dismiss() override;

  // As cleanup, but a lease that is closed already is no failure.
  Status close_at_teardown();

  bool is_live_for(const NodeIdentity& identity);

 private:
  struct State {
    std::shared_ptr<Directory> parent;
    std::shared_ptr<OwnedOutput> owned_output;
    std::optional<Status> outcome;  // Absent while the lease is open.
    bool dismissed = false;
  };

  Result<Guarded<State>::Exclusive> lock_state() { return state_.lock("EIO: cleanup state poisoned"); }
  Status remove_output(const State& state, std::span<const Observation> observations,
                       const OperationContext& context);
  Status close(State& state, const Status& outcome);

  const std::uint64_t id_;
  const std::shared_ptr<MemoryStorage> storage_;
  const std::weak_ptr<CleanupRegistry> registry_;
  const std::string name_;
  const NodeIdentity identity_;
  Guarded<State> state_;
};

}  // namespace vexa::vfs
