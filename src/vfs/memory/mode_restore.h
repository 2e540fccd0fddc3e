#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vfs/leases.h"
#include "vfs/memory/lease_registry.h"
#include "vfs/memory/storage.h"

namespace vexa::vfs {

class MemoryModeRestore final : public ModeRestore {
 public:
  static constexpr std::string_view registry_poisoned = "EIO: mode restoration registry poisoned";

  // Records the mode that `directory` has now, and what is bound at each of `ancestors`.
  MemoryModeRestore(std::uint64_t id, std::shared_ptr<MemoryStorage> storage,
                    std::weak_ptr<ModeRestoreRegistry> registry, Directory& directory,
                    const std::vector<Slot>& ancestors, std::uint32_t restore_mode);

  std::string debug_text() const override;
  Status restore() override { return close(/*teardown=*/false); }

  // As restore, but a lease that is closed already is no failure.
  Status close_at_teardown() { return close(/*teardown=*/true); }

 private:
  struct Ancestor {
    std::shared_ptr<const Directory> parent;
    std::string name;
    NodeIdentity identity;

    Status check_in_place() const;
  };

  struct State {
    State(Directory& leased, const std::vector<Slot>& ancestor_slots);

    std::shared_ptr<Directory> directory;
    std::vector<Ancestor> ancestors;
    std::optional<Status> outcome;  // Absent while the lease is open.
  };

  Status apply(const State& state);
  Status close(bool teardown);

  const std::uint64_t id_;
  const std::shared_ptr<MemoryStorage> storage_;
  const std::weak_ptr<ModeRestoreRegistry> registry_;
  const std::uint32_t expected_mode_;
  const std::uint32_t restore_mode_;
  Guarded<State> state_;
};

}  // namespace vexa::vfs
