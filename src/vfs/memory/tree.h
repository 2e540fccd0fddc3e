#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "base/bytes.h"
#include "vfs/memory/limits.h"
#include "vfs/memory/node.h"

namespace vexa::vfs {

inline constexpr std::uint32_t default_file_permissions = 0666;
inline constexpr std::uint32_t all_permissions = 0777;

// The namespace of a storage, and the limits that it lives under. An operation first does all that can fail,
// which checks and charges but changes nothing, and then binds and unbinds, which cannot fail.
class Tree {
 public:
  Tree(std::uint64_t storage_id, const MemoryLimits& limits, std::shared_ptr<MemoryLedger> ledger,
       LedgerReservation root_charge);
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;
  ~Tree();

  Directory& root() const { return *root_; }
  const MemoryLimits& limits() const { return limits_; }
  PathLimits path_limits() const;
  MemoryLedger& ledger() const { return *ledger_; }

  // Room.

  std::uint64_t used_bytes() const { return *used_bytes_; }
  std::uint64_t used_inodes() const { return *used_inodes_; }
  std::uint64_t free_inodes() const { return saturating_sub(limits_.max_inodes, used_inodes()); }

  // What the total budget has left once `released` of the used bytes are gone.
  std::uint64_t free_bytes(std::uint64_t released = 0) const;

  // Whether `added` inodes fit once `released` of the used ones are gone.
  Status check_inode_room(std::uint64_t added = 1, std::uint64_t released = 0) const;
  Status check_byte_budget(std::uint64_t new_file_size) const;
  Status check_file_size(std::uint64_t size) const;
  Status check_content_growth_room(const File& file, std::uint64_t new_size) const;
  Status check_namespace_path_limit(PathExtent extent) const;
  Status check_symlink_target(std::string_view target) const;

  // Shares of the two budgets, for room that is set aside.
  TallyShare claim_bytes(std::uint64_t bytes) { return {used_bytes_, bytes}; }
  TallyShare claim_inodes(std::uint64_t inodes) { return {used_inodes_, inodes}; }

  // New nodes and names. They are charged to the ledger, and count toward the other limits once bound.

  Result<std::shared_ptr<File>> new_file(std::uint32_t permissions, Content content = {});
  Result<std::shared_ptr<Directory>> new_directory(std::uint32_t permissions);
  Result<std::shared_ptr<Symlink>> new_symlink(std::uint32_t permissions, std::string_view target);

  // Empty if the slot is bound: what replaces an entry takes over its charge.
  Result<LedgerReservation> reserve_node_charge(const Slot& slot);

  // Changes of the namespace. Each stamps the parent with `now`, so that all that one change stamps shows
  // one instant.

  // Replaces what is bound; `charge` is from reserve_node_charge or unbind.
  void bind(const Slot& slot, std::shared_ptr<Node> node, LedgerReservation charge,
            Timestamp now = wall_clock());

  // Takes a name that is bound away, and stamps its node. Dropping the result completes a removal.
  Binding unbind(const Slot& slot, Timestamp now = wall_clock());

  // Unbinds a name with all that is below it. Removes nothing if a directory on the way is not accessible.
  Status remove_with_descendants(const Slot& slot);

  // Changes of content, which happen whole or not at all. Each stamps the file.

  Status write_content(File& file, std::uint64_t offset, ByteView data);

  // Bytes that never change, and that a file may share instead of copying them: one written with them from
  // its start on, in order, holds no copy of its own until it is changed otherwise.
  void lend(std::shared_ptr<const Bytes> bytes) { lent_ = std::move(bytes); }

  // Moves the content into a buffer of exactly the new size.
  Status resize_content(File& file, std::uint64_t size);

 private:
  void initialise(Node& node, std::uint32_t mode, LedgerReservation charge);
  Status check_new_size(const File& file, std::uint64_t size) const;
  std::uint64_t preferred_capacity(std::uint64_t old_size, std::uint64_t new_size) const;
  Status move_to_exact_buffer(File& file, std::uint64_t capacity);

  const std::uint64_t storage_id_;
  const MemoryLimits limits_;
  const std::shared_ptr<MemoryLedger> ledger_;
  const std::shared_ptr<Tally> used_bytes_ = std::make_shared<Tally>(0);
  const std::shared_ptr<Tally> used_inodes_ = std::make_shared<Tally>(1);  // The root.
  const std::shared_ptr<Directory> root_ = std::make_shared<Directory>();
  std::uint64_t next_number_ = 1;
  std::shared_ptr<const Bytes> lent_;
};

// The bytes that a name or a link target is charged: two for each UTF-16 code unit.
std::uint64_t name_charge(std::string_view text);

}  // namespace vexa::vfs
