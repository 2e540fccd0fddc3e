/*
 * Turns nodes into the inode numbers and handles that a mount gives out, and turns the references
 * that come back into nodes and handles again. A node gets a number at its first lookup and keeps
 * it while lookups or pins remain. Each open handle pins its inode, so the raw node pointer inside
 * a handle stays good until its release. A reference must carry this session's id and a number
 * still in the table, or it fails with EBADF. Since the counter only rises, a stale number cannot
 * reach a newer object.
 */
#include "vfs/memory/session.h"

namespace vexa::vfs {
namespace {

// Null unless the table holds that handle, open on that inode.
template <typename Handle>
Handle* find_handle(std::unordered_map<std::uint64_t, Handle>& table, InodeRef inode, HandleRef handle) {
  const auto found = table.find(handle.number);
  return found != table.end() && found->second.inode == inode.number ? &found->second : nullptr;
}

}  // namespace

MemorySession::MemorySession(std::uint64_t file_system_id, Directory& root) : id_(file_system_id) {
  inodes_.emplace(root_number, InodeEntry{.node = hold(root), .lookups = 1});
  numbers_.emplace(&root, root_number);
}

SessionUsage MemorySession::usage() const {
  SessionUsage usage{.inodes = inodes_.size(), .handles = file_handles_.size() + directory_handles_.size()};
  for (const auto& [number, entry] : inodes_) usage.lookups += entry.lookups;
  return usage;
}

Result<const InodeEntry*> MemorySession::resolve_entry(InodeRef inode) const {
  if (inode.file_system != id_) return fail("EBADF: foreign inode");
  const auto found = inodes_.find(inode.number);
  if (found == inodes_.end()) return fail("EBADF: retired inode");
  return &found->second;
}

Result<Node*> MemorySession::resolve_inode(InodeRef inode) const {
  return TRY(resolve_entry(inode))->node.get();
}

Result<LookupEntry> MemorySession::register_lookup(Node& node) {
  // Adds a zero number for an unknown node, which the branch below replaces through the reference;
  // a known node keeps its number.
  const auto [known, is_new] = numbers_.try_emplace(&node);
  std::uint64_t& number = known->second;
  if (is_new) {
    number = next_number();
    inodes_.emplace(number, InodeEntry{.node = hold(node)});
  }
  InodeEntry& entry = inodes_.at(number);
  // Only a known inode can overflow here. A new entry goes from 0 to 1, so a failure leaves no
  // entry without lookups.
  entry.lookups = TRY(required(checked_add(entry.lookups, 1), "EOVERFLOW: lookup count overflow"));
  return LookupEntry{{id_, number}, node_attributes(node, id_)};
}

Status MemorySession::forget(InodeRef inode, std::uint64_t count) {
  const std::uint64_t lookups = TRY(resolve_entry(inode))->lookups;
  // The root may give up none, so its first lookup keeps it in the table. Any other inode with 3
  // lookups accepts up to 3; a count of 4 fails and changes nothing.
  if (count > (inode.number == root_number ? 0 : lookups)) return fail("EINVAL: invalid lookup decrement");
  inodes_.at(inode.number).lookups -= count;
  retire_inode_if_unused(inode.number);
  return {};
}

void MemorySession::unpin(std::uint64_t inode) {
  --inodes_.at(inode).pins;
  retire_inode_if_unused(inode);
}

void MemorySession::retire_inode_if_unused(std::uint64_t inode) {
  const InodeEntry& entry = inodes_.at(inode);
  if (entry.lookups != 0 || entry.pins != 0) return;
  // Must precede the erase below, which may free the node and ends `entry`. An address left behind
  // would give a later node at that address a retired number.
  numbers_.erase(entry.node.get());
  inodes_.erase(inode);
}

HandleRef MemorySession::add_handle(FileHandle handle) {
  pin(handle.inode);
  return {id_, file_handles_.emplace(next_number(), std::move(handle)).first->first};
}

Result<FileHandle*> MemorySession::resolve_file_handle(InodeRef inode, HandleRef handle) {
  if (!owns(inode, handle)) return fail("EBADF: foreign file handle");
  return required(find_handle(file_handles_, inode, handle), "EBADF: invalid file handle");
}

Status MemorySession::release_file_handle(InodeRef inode, HandleRef handle) {
  TRY(resolve_file_handle(inode, handle));
  // The handle goes before its pin, because unpinning may retire the entry that keeps its node
  // alive.
  file_handles_.erase(handle.number);
  unpin(inode.number);
  return {};
}

HandleRef MemorySession::add_handle(DirectoryHandle handle) {
  pin(handle.inode);
  return {id_, directory_handles_.emplace(next_number(), std::move(handle)).first->first};
}

Result<DirectoryHandle*> MemorySession::resolve_directory_handle(InodeRef inode, HandleRef handle) {
  DirectoryHandle* const found =
      owns(inode, handle) ? find_handle(directory_handles_, inode, handle) : nullptr;
  return required(found, "EBADF: invalid directory handle");
}

Status MemorySession::release_directory_handle(InodeRef inode, HandleRef handle) {
  TRY(resolve_directory_handle(inode, handle));
  directory_handles_.erase(handle.number);
  unpin(inode.number);
  return {};
}

void MemorySession::clear() {
  // Handles point at nodes that the inode entries hold, so they go first.
  file_handles_.clear();
  directory_handles_.clear();
  numbers_.clear();
  inodes_.clear();
}

}  // namespace vexa::vfs
