// The checks that stand between a request and the namespace. All need the session and the storage locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "vfs/memory/session.h"
#include "vfs/memory/tree.h"

namespace vexa::vfs {

// The node as a directory that has not been removed.
Result<Directory*> attached_directory(Node& node);

Status check_utf8_name(std::string_view name);

// Fails with `message` if a mode is given and has more than permission bits.
Status check_permission_bits(std::optional<std::uint32_t> mode, std::string_view message);

// The owner's bits that opening in this mode takes.
std::uint32_t permissions_for(AccessMode access_mode);

Result<Slot> resolve_parent_and_name(const MemorySession& session, InodeRef parent, std::string_view name);

// Tests the context, then the guards, then the retained ancestors.
Status check_request_guards(const MemorySession& session, const MutationRequest& request);

Status check_entry_precondition(const MemorySession& session, const Node* bound,
                                const EntryPrecondition& precondition);

// Refuses /dev itself, and, with `message`, every name in it.
Status check_outside_device_namespace(const Slot& slot, std::string_view message);

enum class NameUse : std::uint8_t {
  Mutate,
  OpenOrCreate,  // A name that is bound stays as it is, so its directory need not be writable.
};

// The gate of every operation that adds, removes or moves a name: it checks the request's guards, the
// parent's permissions, the device namespace and, for a new name, the path limits.
Result<Slot> guard_device_namespace(const MemorySession& session, const Tree& tree, InodeRef parent,
                                    std::string_view name, const MutationRequest& request,
                                    NameUse use = NameUse::Mutate);

}  // namespace vexa::vfs
