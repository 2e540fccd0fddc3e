#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "budget/cancellation_token.h"
#include "vfs/memory/node.h"
#include "vfs/requests.h"

namespace vexa::vfs {

struct OwnedOutput;

struct InodeEntry {
  std::shared_ptr<Node> node;
  std::uint64_t lookups = 0;
  std::uint64_t pins = 0;  // Open handles, and publications in flight.
};

struct FileSnapshot {
  std::shared_ptr<const Content> content;
  NodeAttributes attributes;
};

struct FileHandle {
  std::uint64_t inode = 0;
  Node* node = nullptr;  // Held by the inode's entry.
  AccessMode access_mode = AccessMode::ReadOnly;
  LedgerReservation charge;
  std::optional<FileSnapshot> snapshot;
  std::shared_ptr<OwnedOutput> owned_output;  // Set on the handle that made a leased file.
};

struct DirectoryHandle {
  std::uint64_t inode = 0;
  const Directory* directory = nullptr;  // Held by the inode's entry.
  std::uint64_t entry_changes = 0;       // The directory's, when it was opened.
  LedgerReservation charge;
  std::vector<std::string> issued_names;  // Cookie k stands for the k-th.
};

struct SessionUsage {
  std::uint64_t inodes = 0;
  std::uint64_t lookups = 0;
  std::uint64_t handles = 0;

  bool operator==(const SessionUsage&) const = default;
};

// What one mount has handed out: inode numbers, handles, and the numbers of leases and publications, all from
// one counter. An inode is retired once it has neither lookups nor pins.
class MemorySession {
 public:
  static constexpr std::uint64_t root_number = 1;

  MemorySession(std::uint64_t file_system_id, Directory& root);

  std::uint64_t id() const { return id_; }
  std::uint64_t next_number() { return ++counter_; }
  SessionUsage usage() const;

  Result<const InodeEntry*> resolve_entry(InodeRef inode) const;
  Result<Node*> resolve_inode(InodeRef inode) const;

  // Needs the storage locked.
  Result<LookupEntry> register_lookup(Node& node);
  Status forget(InodeRef inode, std::uint64_t count);

  // The inode must be in the table.
  void pin(std::uint64_t inode) { ++inodes_.at(inode).pins; }
  void unpin(std::uint64_t inode);

  HandleRef add_handle(FileHandle handle);
  Result<FileHandle*> resolve_file_handle(InodeRef inode, HandleRef handle);
  Status release_file_handle(InodeRef inode, HandleRef handle);

  HandleRef add_handle(DirectoryHandle handle);
  Result<DirectoryHandle*> resolve_directory_handle(InodeRef inode, HandleRef handle);
  Status release_directory_handle(InodeRef inode, HandleRef handle);

  bool owns(InodeRef inode, HandleRef handle) const {
    return inode.file_system == id_ && handle.file_system == id_;
  }

  // Drops every handle and inode.
  void clear();

  // By number, the token that each publication in flight cancels when it ends.
  std::map<std::uint64_t, std::shared_ptr<CancellationToken>> in_flight;
  std::optional<Status> teardown_result;

 private:
  void retire_inode_if_unused(std::uint64_t inode);

  const std::uint64_t id_;
  std::uint64_t counter_ = root_number;
  std::unordered_map<std::uint64_t, InodeEntry> inodes_;
  std::unordered_map<const Node*, std::uint64_t> numbers_;
  std::unordered_map<std::uint64_t, FileHandle> file_handles_;
  std::unordered_map<std::uint64_t, DirectoryHandle> directory_handles_;
};

using GuardedSession = Guarded<MemorySession>;

}  // namespace vexa::vfs
