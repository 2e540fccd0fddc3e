/*
 * Tests a request against the current namespace before an operation acts on it.
 * `guard_device_namespace` ties the checks together: the conditions that came with the request,
 * then the name, the parent's permissions, the device namespace and the path limits. EAGAIN is
 * used where something the caller had observed has changed, and other codes where the request
 * itself is refused. Nothing here alters the tree or takes a lock, so a result holds only as long
 * as the caller keeps its locks.
 */
#include "vfs/memory/guards.h"

#include "base/utf8.h"
#include "vfs/errors.h"

namespace vexa::vfs {
namespace {

// A guarded parent that is missing or no longer a directory means that the caller's view is out of
// date, so both become EAGAIN. Other failures, such as a name that is not UTF-8, pass unchanged.
Result<Slot> resolve_guarded_name(const MemorySession& session, InodeRef parent, std::string_view name) {
  Result<Slot> slot = resolve_parent_and_name(session, parent, name);
  if (failed_with(slot, "ENOENT:") || failed_with(slot, "ENOTDIR:"))
    return fail("EAGAIN: guarded parent changed");
  return slot;
}

Status check_guarded_parent(const Slot& slot) {
  if (!slot.parent->permits(mode_bits::search)) return fail("EACCES: guarded parent search denied");
  return {};
}

}  // namespace

Result<Directory*> attached_directory(Node& node) {
  Directory* directory = TRY(required(node.as<Directory>(), "ENOTDIR: expected a directory"));
  // A removed directory can still be reached by its inode, so resolving one does not prove that it
  // is in the tree.
  if (directory->is_detached()) return fail("ENOENT: detached directory");
  return directory;
}

Status check_utf8_name(std::string_view name) {
  if (!is_valid_utf8(name)) return fail("ENOTSUP: memory names must be UTF-8");
  return {};
}

Status check_permission_bits(std::optional<std::uint32_t> mode, std::string_view message) {
  // An empty optional is never greater than a value, so an absent mode passes.
  if (mode > mode_bits::permissions) return fail(message);
  return {};
}

// Each bit is left out only for the opposite mode: ReadOnly gives read, WriteOnly gives write, and
// ReadWrite gives both.
std::uint32_t permissions_for(AccessMode access_mode) {
  return (access_mode != AccessMode::WriteOnly ? mode_bits::read : 0) |
         (access_mode != AccessMode::ReadOnly ? mode_bits::write : 0);
}

// The name need not exist. A slot for a free name is a success whose `bound()` is null, and
// callers decide what that means.
Result<Slot> resolve_parent_and_name(const MemorySession& session, InodeRef parent, std::string_view name) {
  Node* node = TRY(session.resolve_inode(parent));
  TRY(validate_name(name));
  TRY(check_utf8_name(name));
  Directory* directory = TRY(attached_directory(*node));
  return Slot{directory, std::string(name)};
}

Status check_request_guards(const MemorySession& session, const MutationRequest& request) {
  TRY(begin_operation(request.context));
  for (const RequestGuard& guard : request.guards) {
    const Slot slot = TRY(resolve_guarded_name(session, guard.parent, guard.name));
    TRY(check_guarded_parent(slot));
    if (!is_as_expected(guard.expected, slot.bound(), session.id()))
      return fail("EAGAIN: guarded entry changed");
  }
  for (const RetainedAncestor& ancestor : request.retained_ancestors) {
    const Node* node = TRY(session.resolve_inode(ancestor.node));
    const Slot slot = TRY(resolve_guarded_name(session, ancestor.parent, ancestor.name));
    // Compares the nodes themselves, so another directory put under the same name counts as a
    // move.
    if (slot.bound() != node) return fail("EAGAIN: retained ancestor moved");
    TRY(check_guarded_parent(slot));
  }
  return {};
}

// A precondition of any other kind passes. A snapshot is compared even if the name is unbound, so
// the null reaches `snapshot_matches`.
Status check_entry_precondition(const MemorySession& session, const Node* bound,
                                const EntryPrecondition& precondition) {
  if (std::holds_alternative<MustBeAbsent>(precondition) && bound != nullptr) {
    return fail("EEXIST: entry must be absent");
  }
  const auto* snapshot = std::get_if<EntrySnapshot>(&precondition);
  if (snapshot != nullptr && !snapshot_matches(*snapshot, bound, session.id())) {
    return fail("EAGAIN: entry revision changed");
  }
  return {};
}

Status check_outside_device_namespace(const Slot& slot, std::string_view message) {
  // The parent is tested first: a name inside the device directory gets the caller's message, and
  // the entry of that directory in the root gets EBUSY.
  if (slot.parent->in_device_namespace) return fail(message);
  const Node* bound = slot.bound();
  if (bound != nullptr && bound->in_device_namespace) return fail("EBUSY: protected device entry");
  return {};
}

Result<Slot> guard_device_namespace(const MemorySession& session, const Tree& tree, InodeRef parent,
                                    std::string_view name, const MutationRequest& request, NameUse use) {
  TRY(check_request_guards(session, request));
  Slot slot = TRY(resolve_parent_and_name(session, parent, name));
  const bool is_new = slot.bound() == nullptr;
  // A bound name with OpenOrCreate leaves the parent as it is and needs only search. A free name,
  // or any Mutate, needs write and search.
  const bool changes_parent = is_new || use == NameUse::Mutate;
  if (!slot.parent->permits(mode_bits::search | (changes_parent ? mode_bits::write : 0))) {
    return fail("EACCES: parent mutation denied");
  }
  TRY(check_outside_device_namespace(slot, "ENOTSUP: device namespace mutation unavailable"));
  // Only a new name can lengthen a path, so bound names skip the limit.
  if (is_new) TRY(tree.check_namespace_path_limit(slot.parent->child_extent(name)));
  return slot;
}

}  // namespace vexa::vfs
