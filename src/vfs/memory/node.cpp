/*
 * Does the per-node bookkeeping: it stamps times and revisions, swaps file content, and walks
 * parent links to answer questions about paths. The revision ties the parts together: stamping a
 * change advances it, a snapshot carries it, and the comparisons at the end use it to tell whether
 * a caller's view of a node is still current.
 */
#include "vfs/memory/node.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace vexa::vfs {
namespace {

constexpr std::uint64_t preferred_io_size = std::uint64_t{64} << 10;

std::uint64_t size_of(const Node& node) {
  if (const auto* file = node.as<File>()) return file->size();
  if (const auto* link = node.as<Symlink>()) return link->target.size();
  return 0;
}

std::optional<EntrySnapshot> snapshot_of(const Node& node, std::uint64_t file_system_id) {
  if (node.in_device_namespace) return std::nullopt;
  return EntrySnapshot{.identity = node.identity, .owner = file_system_id, .revision = node.revision};
}

}  // namespace

Timestamp wall_clock() {
  using std::chrono::duration_cast;
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  // The time is cut to milliseconds before it is widened to nanoseconds, so 1.2345678 s becomes
  // 1234000000.
  return std::chrono::nanoseconds(duration_cast<std::chrono::milliseconds>(since_epoch)).count();
}

void Node::set_times(std::optional<Timestamp> access, std::optional<Timestamp> modification) {
  times.access = access.value_or(times.access);
  times.modification = modification.value_or(times.modification);
}

void Node::stamp_change(Timestamp now) {
  times.change = now;
  ++revision;
}

void Node::stamp_modification(Timestamp now) {
  times.modification = now;
  stamp_change(now);
}

void File::replace_content(Content replacement) {
  // A fresh object takes the place of the old one, so whoever shares the old pointer still reads
  // the old bytes. The used bytes are set after the swap because size() reads the new content.
  content = std::make_shared<Content>(std::move(replacement));
  used_bytes.set(size());
}

void Directory::touch(Timestamp now) {
  stamp_modification(now);
  ++entry_changes;
}

Node* Directory::find(std::string_view child) const {
  const auto found = children.find(child);
  return found == children.end() ? nullptr : found->second.node.get();
}

bool Directory::is_within(const Node& ancestor) const {
  // The walk starts at the directory itself, so a directory counts as being within itself.
  for (const Directory* directory = this; directory != nullptr; directory = directory->parent) {
    if (directory == &ancestor) return true;
  }
  return false;
}

std::string Directory::path() const {
  std::vector<std::string_view> components;
  // The root has no parent and adds no component. For /a/b/c the names arrive as c, b, a, hence
  // the reversal below.
  for (const Directory* directory = this; directory->parent != nullptr; directory = directory->parent) {
    components.emplace_back(directory->name);
  }
  std::ranges::reverse(components);
  return join_path(components);
}

PathExtent Directory::child_extent(std::string_view child) const {
  PathExtent extent = PathExtent().with(child);
  for (const Directory* directory = this; directory->parent != nullptr; directory = directory->parent) {
    extent = extent.with(directory->name);
  }
  return extent;
}

File* Slot::bound_file() const {
  Node* const node = bound();
  return node != nullptr ? node->as<File>() : nullptr;
}

NodeAttributes node_attributes(const Node& node, std::uint64_t file_system_id) {
  NodeAttributes attributes{
      .kind = node.kind,
      .mode = node.mode,
      .size = size_of(node),
      .link_count = node.names,
      .identity = node.identity,
      .times = node.times,
      .snapshot = snapshot_of(node, file_system_id),
  };
  // Device nodes keep the plain count of names, even for a directory, and report no preferred
  // size.
  if (node.in_device_namespace) return attributes;
  attributes.preferred_io_size = preferred_io_size;
  // Its own name and ".", and the ".." of each subdirectory.
  if (const auto* directory = node.as<Directory>()) attributes.link_count = 2 + directory->subdirectories;
  return attributes;
}

bool snapshot_matches(const EntrySnapshot& snapshot, const Node* node, std::uint64_t file_system_id) {
  // A device node yields no snapshot, so it matches none.
  return node != nullptr && snapshot_of(*node, file_system_id) == snapshot;
}

bool is_as_expected(const std::optional<EntrySnapshot>& expected, const Node* node,
                    std::uint64_t file_system_id) {
  return expected ? snapshot_matches(*expected, node, file_system_id) : node == nullptr;
}

}  // namespace vexa::vfs
