// Observe, then act: a mutation states what it depends on, and the file system checks all of it again under
// its locks. A failure that begins with "EAGAIN:" means that something has changed, and that nothing was
// done.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "vfs/attributes.h"
#include "vfs/operation_context.h"

namespace vexa::vfs {

// A name is bound to a node in exactly this state or, without a snapshot, is not bound.
struct RequestGuard {
  InodeRef parent;
  std::string name;
  std::optional<EntrySnapshot> expected;
};

// A name still leads to this node, in whatever state.
struct RetainedAncestor {
  InodeRef parent;
  std::string name;
  InodeRef node;
};

// A node is in exactly this state, whatever its names.
struct InodeState {
  InodeRef inode;
  EntrySnapshot expected;
};

using ObservationTarget = std::variant<RequestGuard, RetainedAncestor, InodeState>;

struct ObservedFact;

// A condition from FileSystem::observe_binding. Unlike a guard, it needs no lookups to stay valid, and may be
// handed to another file system than the one that it is about.
class Observation {
 public:
  explicit Observation(std::shared_ptr<const ObservedFact> fact) : fact_(std::move(fact)) {}

  const ObservedFact& fact() const { return *fact_; }

 private:
  std::shared_ptr<const ObservedFact> fact_;
};

struct MutationRequest {
  std::vector<RequestGuard> guards;
  std::vector<RetainedAncestor> retained_ancestors;
  std::vector<Observation> observations;
  OperationContext context;
};

// What an operation expects to find under the name that it is about to bind.
struct AnyEntry {};
struct MustBeAbsent {};
using EntryPrecondition = std::variant<AnyEntry, MustBeAbsent, EntrySnapshot>;

}  // namespace vexa::vfs
