/*
 * Makes nodes, binds them to names and unbinds them, keeping name counts, parent pointers,
 * subdirectory counts and the tallies of used bytes and inodes in step. A new node pays the ledger
 * for itself, and its name pays separately through a charge that lives in the binding. Checks and
 * charges come first and return a Status or Result; bind and unbind then make the change. Large
 * trees are taken apart from the leaves up, in the destructor as in a removal.
 */
#include "vfs/memory/tree.h"

#include <algorithm>
#include <vector>

#include "base/utf8.h"
#include "vfs/memory/devices.h"

namespace vexa::vfs {
namespace {

// Parents before their children. No walk of a tree recurses: its depth may be unlimited.
std::vector<Directory*> directories_from(Node& top) {
  std::vector<Directory*> directories;
  if (auto* directory = top.as<Directory>()) directories.push_back(directory);
  // The list serves as its own queue and grows during the walk. An index survives that growth,
  // where an iterator might not. A top that is no directory gives an empty list.
  for (std::size_t i = 0; i < directories.size(); ++i) {
    for (const auto& [name, binding] : directories[i]->children) {
      if (auto* child = binding.node->as<Directory>()) directories.push_back(child);
    }
  }
  return directories;
}

}  // namespace

// "ab" costs 4 bytes. "é" takes two bytes in UTF-8 but is one UTF-16 unit, so it costs 2.
std::uint64_t name_charge(std::string_view text) { return 2 * utf8_to_utf16(text).size(); }

Tree::Tree(std::uint64_t storage_id, const MemoryLimits& limits, std::shared_ptr<MemoryLedger> ledger,
           LedgerReservation root_charge)
    : storage_id_(storage_id), limits_(limits), ledger_(std::move(ledger)) {
  initialise(*root_, mode_bits::directory | 0755, std::move(root_charge));
  // No binding names the root, so its one name is set by hand, just as the inode tally starts at 1
  // for it.
  root_->names = 1;
  add_device_directory(*root_, storage_id + 1);
}

// Leaves first, so that no destructor recurses.
Tree::~Tree() {
  // Goes down while the first child has children, erases a child that has none, and climbs when a
  // directory is empty. With /a/b/c it descends to b, erases c, climbs to a, erases b, climbs to
  // the root and erases a. The root's null parent ends the loop.
  for (Directory* directory = root_.get(); directory != nullptr;) {
    if (directory->children.empty()) {
      directory = directory->parent;
      continue;
    }
    const auto first = directory->children.begin();
    auto* const child = first->second.node->as<Directory>();
    if (child != nullptr && !child->children.empty()) {
      directory = child;
    } else {
      directory->children.erase(first);
    }
  }
}

PathLimits Tree::path_limits() const {
  return {limits_.max_path_bytes, limits_.max_path_components, limits_.max_symlink_hops};
}

// `released` must not exceed the used bytes, or the subtraction wraps. With a limit of 100, 80
// used and 30 released, 50 are free; use above the limit gives 0.
std::uint64_t Tree::free_bytes(std::uint64_t released) const {
  return saturating_sub(limits_.max_total_bytes, used_bytes() - released);
}

Status Tree::check_inode_room(std::uint64_t added, std::uint64_t released) const {
  // Releasing before adding lets a replacement fit a full tree: 10 used of 10, less 1, plus 1, is
  // still 10.
  if (used_inodes() - released + added > limits_.max_inodes) return fail("ENOSPC: inode limit exceeded");
  return {};
}

Status Tree::check_byte_budget(std::uint64_t new_file_size) const {
  if (new_file_size > limits_.max_file_bytes) return fail("EFBIG: file size budget exceeded");
  // Compares the whole size with what is left, so none of it may be among the used bytes yet.
  if (new_file_size > free_bytes()) return fail("ENOSPC: file system byte budget exceeded");
  return {};
}

Status Tree::check_namespace_path_limit(PathExtent extent) const {
  if (!path_limits().admit(extent)) return fail("ENAMETOOLONG: namespace path limit exceeded");
  return {};
}

Status Tree::check_symlink_target(std::string_view target) const {
  if (target.empty() || contains_nul(target)) return fail("EINVAL: invalid symlink target");
  if (!is_valid_utf8(target)) return fail("ENOTSUP: memory symlinks must be UTF-8");
  TRY(check_namespace_path_limit(measure_path(target)));
  for (const std::string_view component : path_components(target)) {
    if (component.size() > max_name_bytes) return fail("ENAMETOOLONG: symlink target component too long");
  }
  return {};
}

// One clock reading fills all four times, so a new node shows a single instant. Numbers only rise,
// so within a storage no two nodes share an identity.
void Tree::initialise(Node& node, std::uint32_t mode, LedgerReservation charge) {
  const Timestamp now = wall_clock();
  node.identity = {storage_id_, next_number_++};
  node.mode = mode;
  node.times = {now, now, now, now};
  node.charge = std::move(charge);
}

Result<std::shared_ptr<File>> Tree::new_file(std::uint32_t permissions, Content content) {
  // Reserved before the node exists, so a refusal leaves nothing to undo.
  LedgerReservation charge = TRY(ledger_->reserve_metadata_unit());
  auto file = std::make_shared<File>(used_bytes_, used_inodes_);
  file->content = std::make_shared<Content>(std::move(content));
  initialise(*file, mode_bits::regular_file | permissions, std::move(charge));
  return file;
}

Result<std::shared_ptr<Directory>> Tree::new_directory(std::uint32_t permissions) {
  LedgerReservation charge = TRY(ledger_->reserve_metadata_unit());
  auto directory = std::make_shared<Directory>();
  initialise(*directory, mode_bits::directory | permissions, std::move(charge));
  return directory;
}

Result<std::shared_ptr<Symlink>> Tree::new_symlink(std::uint32_t permissions, std::string_view target) {
  // Pays for the node and its target only; the name is charged by reserve_node_charge.
  LedgerReservation charge = TRY(ledger_->charge({.bytes = name_charge(target), .units = 1}));
  auto link = std::make_shared<Symlink>(target);
  initialise(*link, mode_bits::symlink | permissions, std::move(charge));
  return link;
}

Result<LedgerReservation> Tree::reserve_node_charge(const Slot& slot) {
  if (slot.bound() != nullptr) return LedgerReservation();
  return ledger_->charge({.bytes = name_charge(slot.name), .units = 1});
}

void Tree::bind(const Slot& slot, std::shared_ptr<Node> node, LedgerReservation charge, Timestamp now) {
  // Must come first: emplace does nothing when the name is present. The old entry's charge passes
  // to the new one, and the rest of the old binding is dropped here.
  if (slot.bound() != nullptr) charge = unbind(slot, now).charge;
  ++node->names;
  if (auto* file = node->as<File>()) {
    // From here on the file's bytes count toward the total. A second name sets the same figure
    // again, so hard links do not count the content twice.
    file->used_bytes.set(file->size());
    file->nameless_slot.set(0);
  } else if (auto* directory = node->as<Directory>()) {
    directory->parent = slot.parent;
    directory->name = slot.name;
    ++slot.parent->subdirectories;
  }
  // Each binding claims an inode of its own, so a file with two names counts as two.
  slot.parent->children.emplace(slot.name, Binding{std::move(node), std::move(charge), claim_inodes(1)});
  slot.parent->touch(now);
}

Binding Tree::unbind(const Slot& slot, Timestamp now) {
  // The name must be bound, because there is no mapped value to move out otherwise. The local
  // binding keeps the node alive through the stamps below.
  Binding binding = std::move(slot.parent->children.extract(slot.name).mapped());
  Node& node = *binding.node;
  --node.names;
  if (auto* file = node.as<File>()) {
    // The share of the last name goes with its binding, so a file that is still held without a
    // name counts as one inode through this slot.
    if (file->names == 0) file->nameless_slot.set(1);
  } else if (auto* directory = node.as<Directory>()) {
    directory->parent = nullptr;
    --slot.parent->subdirectories;
  }
  slot.parent->touch(now);
  node.stamp_change(now);
  return binding;
}

// Tests every directory before it removes anything. An empty one needs no permission, as nothing
// is taken out of it; the right to change the slot's own parent is for the caller to check.
Status Tree::remove_with_descendants(const Slot& slot) {
  std::vector<Directory*> directories = directories_from(*slot.bound());
  for (const Directory* directory : directories) {
    if (!directory->children.empty() &&
        !directory->permits(mode_bits::read | mode_bits::write | mode_bits::search)) {
      return fail("EACCES: permission denied");
    }
  }
  // Children now come before their parents, so a directory is already empty when it is unbound and
  // its destructor has nothing to recurse into.
  std::ranges::reverse(directories);
  for (Directory* directory : directories) {
    while (!directory->children.empty()) unbind({directory, directory->children.begin()->first});
  }
  unbind(slot);
  return {};
}

}  // namespace vexa::vfs
