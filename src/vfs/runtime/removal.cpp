/*
 * Removes a path, and with the recursive option the tree below it. The target is split into parent
 * and name, the parent is expanded, and the name goes to the file system's own tree removal or to
 * a loop over a stack. The loop tries the top item first and puts a page of children above it only
 * when the directory turns out not to be empty. A shared count of removals shows whether another
 * pass is worthwhile.
 */
#include "vfs/runtime/removal.h"

#include <algorithm>

namespace vexa::vfs {
namespace {

constexpr std::uint64_t page_size = 64;

struct RemovalTarget {
  std::string_view parent_path;
  std::string_view name;
  bool trailing_slash = false;
};

// `/a/b/` gives the parent `/a/`, the name `b` and a trailing slash; a bare `b` has the parent
// `.`.
Result<RemovalTarget> parse_target(std::string_view path, const PathLimits& limits) {
  if (path.empty()) return fail("ENOENT: empty path");
  if (contains_nul(path)) return fail("EINVAL: path contains NUL");
  TRY(check_expansion_limits(limits, measure_path(path)));
  const std::string_view bare = without_trailing_slashes(path);
  if (bare.empty()) return fail("EBUSY: mutation target is the root");
  const std::size_t slash = bare.rfind('/');
  RemovalTarget target{.parent_path = ".", .name = bare, .trailing_slash = bare.size() != path.size()};
  if (slash != std::string_view::npos) {
    // The slash stays with the parent, so `/b` gives `/` and not an empty path, which expansion
    // refuses.
    target.parent_path = bare.substr(0, slash + 1);
    target.name = bare.substr(slash + 1);
  }
  if (target.name == "." || target.name == "..") return fail("EINVAL: special mutation name");
  return target;
}

Result<std::vector<DirectoryEntry>> read_first_page(FileSystem& file_system, InodeRef directory,
                                                    const OperationContext& context) {
  const HandleRef handle = TRY(file_system.opendir(directory, context));
  Result<DirectoryListing> listed = file_system.readdir(directory, handle, 0, page_size, context);
  // The handle is released whether or not reading worked, and before the page is examined.
  DirectoryListing page =
      TRY(merge_cleanup_error(std::move(listed), file_system.releasedir(directory, handle)));
  // An empty page that is not the end would look like an emptied directory, and a bad name must
  // not reach later lookups and removals.
  if (page.entries.size() > page_size || (page.entries.empty() && !page.end) ||
      !std::ranges::all_of(page.entries, is_name_component, &DirectoryEntry::name)) {
    return fail("EIO: invalid removal directory page");
  }
  return std::move(page.entries);
}

// Removes a name and what is below it, bottom up, with a stack in place of recursion.
class Removal {
 public:
  Removal(FileSystem& file_system, const RemovalOptions& options)
      : file_system_(file_system), options_(options), context_(options.resolution.operation) {}

  Status run(InodeRef parent, const RemovalTarget& target);

 private:
  struct Item {
    InodeRef parent;
    std::string name;
    LookupGuard lookups;
    // Children keep this default, as somebody else may remove one between the listing and its
    // turn; the target takes it from `force`.
    bool may_be_missing = true;
    bool must_be_directory = false;
    std::optional<LookupEntry> entry;
    // The value of removed_ when the last emptying pass began; unset until the first, so that pass
    // is not held back.
    std::optional<std::uint64_t> removed_before_last_pass;
  };

  Status advance();
  Status try_to_remove(Item& item);
  Status start_emptying_pass(Item& directory);

  FileSystem& file_system_;
  const RemovalOptions& options_;
  const OperationContext& context_;
  std::vector<Item> stack_;
  std::uint64_t removed_ = 0;
};

Status Removal::run(InodeRef parent, const RemovalTarget& target) {
  stack_.push_back(
      {parent, std::string(target.name), LookupGuard(file_system_), options_.force, target.trailing_slash});
  Status outcome;
  while (outcome && !stack_.empty()) outcome = advance();
  for (; !stack_.empty(); stack_.pop_back()) {
    outcome = merge_cleanup_error(std::move(outcome), stack_.back().lookups.forget_lookups());
  }
  return outcome;
}

// Finishes the item on top of the stack, or puts a page of its children above it.
Status Removal::advance() {
  Item& item = stack_.back();
  TRY(begin_operation(context_));
  // If pages come full, a directory with 100 files takes two passes: rmdir fails, 64 go, it fails
  // again, 36 go, and the third rmdir succeeds.
  Status outcome = try_to_remove(item);
  // A directory that a whole pass has brought no closer to being empty never will be.
  if (item.entry && failed_with(outcome, "ENOTEMPTY:") && item.removed_before_last_pass != removed_) {
    return start_emptying_pass(item);
  }
  if (!outcome) {
    if (!item.may_be_missing || !failed_with(outcome, "ENOENT:")) return outcome;
    TRY(begin_operation(context_));
  }
  ++removed_;  // What somebody else removed is progress too.
  // Forgotten before the pop, which ends the lifetime of `item` and whose destructor would lose
  // the outcome.
  Status forgotten = item.lookups.forget_lookups();
  stack_.pop_back();
  return forgotten;
}

Status Removal::try_to_remove(Item& item) {
  if (!item.entry) {
    item.entry = TRY(file_system_.lookup(item.parent, item.name, context_));
    item.lookups.add(item.entry->inode);
  }
  const RemoveRequest request{.mutation = {.context = context_}};
  if (item.entry->attributes.kind != NodeKind::Directory) {
    if (item.must_be_directory) return fail("ENOTDIR: removal trailing slash requires a directory");
    TRY(file_system_.unlink(item.parent, item.name, request));
    return {};
  }
  if (!options_.recursive) return fail("EISDIR: recursive removal required");
  if (item.entry->attributes.wants_remove_recursive) {
    item.removed_before_last_pass = removed_;  // Its outcome is final: no emptying pass follows.
    return file_system_.remove_recursive(item.parent, item.name, context_);
  }
  TRY(file_system_.rmdir(item.parent, item.name, request));
  return {};
}

Status Removal::start_emptying_pass(Item& directory) {
  directory.removed_before_last_pass = removed_;
  // Copied first because pushing items may move the stack's storage and leave `directory`
  // dangling.
  const InodeRef inode = directory.entry->inode;
  std::vector<DirectoryEntry> page = TRY(read_first_page(file_system_, inode, context_));
  // Pushed from the back, so the first entry listed ends on top and goes first.
  for (; !page.empty(); page.pop_back())
    stack_.push_back({inode, std::move(page.back().name), LookupGuard(file_system_)});
  return {};
}

Status remove_from(FileSystem& file_system, const LookupEntry& parent, const RemovalTarget& target,
                   const RemovalOptions& options) {
  if (parent.attributes.kind != NodeKind::Directory)
    return fail("ENOTDIR: removal parent is not a directory");
  if (!options.recursive || !options.tree_removal)
    return Removal(file_system, options).run(parent.inode, target);
  Status outcome = file_system.remove_tree(parent.inode, target.name, *options.tree_removal);
  // With `force` a missing target counts as success unless the context now reports a failure.
  if (options.force && failed_with(outcome, "ENOENT:")) return begin_operation(options.resolution.operation);
  return outcome;
}

}  // namespace

Status remove_path_blocking(FileSystem& file_system, std::string_view path, const RemovalOptions& options) {
  TRY(begin_operation(options.resolution.operation));
  if (options.force && path.empty()) return {};
  const RemovalTarget target =
      TRY(parse_target(path, effective_path_limits(file_system, options.resolution)));

  PathResolutionContext context = options.resolution;
  // This covers the parent path alone: the target's name is not part of the expansion, so a link
  // there is not followed by it.
  context.final_link = FinalLink::Follow;
  const ExpansionMode mode = options.force ? ExpansionMode::MayBeMissing : ExpansionMode::MustExist;
  PathExpansion parent = TRY(expand_path_components(file_system, target.parent_path, context, mode));
  // Only `force` lets the parent be missing, and then there is nothing to remove.
  if (!parent.entry) return {};
  Status outcome = remove_from(file_system, *parent.entry, target, options);
  return merge_cleanup_error(std::move(outcome), parent.lookups.forget_lookups());
}

}  // namespace vexa::vfs
