// The nodes of a storage. All that can change in them is guarded by the storage's lock. A node lives as long
// as it has a name or someone holds it, and its charges go back when it dies.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "vfs/attributes.h"
#include "vfs/memory/content.h"
#include "vfs/memory/ledger.h"
#include "vfs/path_text.h"

namespace vexa::vfs {

// The real-time clock, in whole milliseconds.
Timestamp wall_clock();

struct Node : std::enable_shared_from_this<Node> {
  explicit Node(NodeKind node_kind) : kind(node_kind) {}

  // Null if the node is of another kind.
  template <typename T>
  T* as() {
    return kind == T::own_kind ? static_cast<T*>(this) : nullptr;
  }
  template <typename T>
  const T* as() const {
    return kind == T::own_kind ? static_cast<const T*>(this) : nullptr;
  }

  bool is_directory() const { return kind == NodeKind::Directory; }
  bool permits(std::uint32_t bits) const { return (mode & bits) == bits; }

  // Whether it would outlive its names. Code under the lock keeps plain pointers so as not to count here.
  bool is_held() const { return static_cast<std::uint64_t>(weak_from_this().use_count()) > names; }

  void set_permissions(std::uint32_t bits) { mode = (mode & ~mode_bits::permissions) | bits; }
  void set_times(std::optional<Timestamp> access, std::optional<Timestamp> modification);

  // Each advances the revision.
  void stamp_change(Timestamp now);
  void stamp_modification(Timestamp now);

  const NodeKind kind;
  NodeIdentity identity;
  std::uint32_t mode = 0;
  std::uint64_t revision = 0;
  std::uint64_t names = 0;
  NodeTimes times;
  bool in_device_namespace = false;  // /dev or a node in it; they never change.
  LedgerReservation charge;
};

template <typename T>
std::shared_ptr<T> hold(T& node) {
  return std::static_pointer_cast<T>(node.shared_from_this());
}

struct File : Node {
  static constexpr NodeKind own_kind = NodeKind::File;

  File(const std::shared_ptr<Tally>& byte_tally, const std::shared_ptr<Tally>& inode_tally)
      : Node(own_kind), used_bytes(byte_tally, 0), nameless_slot(inode_tally, 0) {}

  std::uint64_t size() const { return content->size(); }

  // Snapshots keep the old content.
  void replace_content(Content replacement);

  std::shared_ptr<Content> content;  // Shared with snapshots, and never changed while it is.
  TallyShare used_bytes;
  TallyShare nameless_slot;  // Its place in the inode limit while no name pays for one.
  bool born_anonymous = false;
};

// One name in a directory.
struct Binding {
  std::shared_ptr<Node> node;
  LedgerReservation charge;
  TallyShare inode_slot;
};

struct Directory : Node {
  static constexpr NodeKind own_kind = NodeKind::Directory;

  Directory() : Node(own_kind) {}

  // A removed directory is empty, and stays so.
  bool is_detached() const { return names == 0; }

  // Marks a change of its entries.
  void touch(Timestamp now);

  Node* find(std::string_view child) const;
  bool is_within(const Node& ancestor) const;
  std::string path() const;

  // Of the path that a child would have.
  PathExtent child_extent(std::string_view child) const;

  std::map<std::string, Binding, std::less<>> children;
  Directory* parent = nullptr;  // Null for the root, and once detached.
  std::string name;
  std::uint64_t subdirectories = 0;
  std::uint64_t entry_changes = 0;  // Unlike the revision, not advanced by a change of attributes.
};

struct Symlink : Node {
  static constexpr NodeKind own_kind = NodeKind::Symlink;

  explicit Symlink(std::string_view link_target) : Node(own_kind), target(link_target) {}

  const std::string target;
};

enum class DeviceType : std::uint8_t { Null, Zero, Full, Random };

struct Device : Node {
  static constexpr NodeKind own_kind = NodeKind::Device;

  explicit Device(DeviceType device_type) : Node(own_kind), type(device_type) {}

  const DeviceType type;
};

// A name in an attached directory, bound or not. Valid only while the storage stays locked.
struct Slot {
  Directory* parent = nullptr;
  std::string name;

  Node* bound() const { return parent->find(name); }

  // Null unless a regular file is bound.
  File* bound_file() const;

  auto operator<=>(const Slot&) const = default;  // NOLINT(modernize-use-nullptr)
};

NodeAttributes node_attributes(const Node& node, std::uint64_t file_system_id);

// Whether `node`, which may be null, is exactly what this mount reported in `snapshot`.
bool snapshot_matches(const EntrySnapshot& snapshot, const Node* node, std::uint64_t file_system_id);

// The same, where no snapshot stands for no node.
bool is_as_expected(const std::optional<EntrySnapshot>& expected, const Node* node,
                    std::uint64_t file_system_id);

}  // namespace vexa::vfs
