/*
 * Resolves a path one component at a time. The components wait in a queue; a link puts those of
 * its target in front, so links need no recursion, while a stack of nodes and a list of names
 * record the current place. When the queue is empty, the walk builds the canonical path, has the
 * file system check each followed link against it, and fills in the result.
 * expand_path_components() wraps the walk and gives the lookups back if it fails.
 */
#include "vfs/runtime/path_expansion.h"

#include <algorithm>
#include <deque>

namespace vexa::vfs {
namespace {

// Walks one path. It adds its lookups and bindings to the result as it goes, so they are there after a
// failure too.
class PathWalk {
 public:
  PathWalk(const PathResolutionContext& context, const PathLimits& limits, ExpansionMode mode,
           PathExpansion& result)
      : file_system_(result.lookups.file_system()),
        context_(context),
        limits_(limits),
        mode_(mode),
        result_(result) {}

  Status run(std::string_view path);

 private:
  // A link whose target is still being walked.
  struct Visit {
    InodeRef link;
    InodeRef parent;
    // The length of the queue when the link was met; once the queue has shrunk to it, the target
    // has been walked.
    std::size_t components_after_it;
  };

  Status begin() const { return begin_operation(context_.operation); }
  const LookupEntry& current() const { return stack_.back(); }
  bool at_directory() const { return current().attributes.kind == NodeKind::Directory; }
  Status check_search() const {
    return file_system_.access(current().inode, access_mask::search, {}, context_.operation);
  }

  Status enqueue(std::string_view path);
  Status step();
  Status step_to_dots(std::string_view dots);
  Status step_to_child(const std::string& name);
  Status follow(InodeRef link, const std::string& name);
  SymlinkResolution describe_link(const std::string& name) const;
  Status finish();

  FileSystem& file_system_;
  const PathResolutionContext& context_;
  const PathLimits limits_;
  const ExpansionMode mode_;
  PathExpansion& result_;

  std::vector<LookupEntry> stack_;  // From the start directory to the current node.
  std::vector<std::string> names_;  // Of all but the first of them, and then of a missing last component.
  std::deque<std::string> queue_;
  std::vector<Visit> visits_;
  // Links stay here after their visit ends, for the hop limit and the final check.
  std::vector<SymlinkResolution> followed_;
  // Grows with the path and each link target and is not reduced, so the limits hold for the sum.
  PathExtent expanded_;
  bool trailing_slash_ = false;
  bool last_is_missing_ = false;
};

Status PathWalk::run(std::string_view path) {
  const InodeRef start = context_.start_directory.value_or(file_system_.root_inode());
  NodeAttributes attributes = TRY(file_system_.getattr(start, {}, {}, context_.operation));
  stack_.push_back({start, std::move(attributes)});
  TRY(begin());
  TRY(enqueue(path));
  while (!queue_.empty()) TRY(step());
  return finish();
}

// Puts the components of `path` before those that are still to be walked.
Status PathWalk::enqueue(std::string_view path) {
  const PathExtent extent = measure_path(path);
  expanded_ = {expanded_.bytes + extent.bytes, expanded_.components + extent.components};
  TRY(check_expansion_limits(limits_, expanded_));
  // A slash at the end matters only if nothing follows: a link to `dir/` met in the middle of a
  // path does not set the flag.
  if (queue_.empty() && path.ends_with('/')) trailing_slash_ = true;
  if (path.starts_with('/')) {
    // An absolute path, including an absolute link target, goes back to the start of the walk,
    // which is start_directory if one is given.
    stack_.resize(1);
    names_.clear();
  }
  const std::vector<std::string_view> components = path_components(path);
  // Pushing in reverse keeps the order: `a/b` before a waiting `c` pushes b, then a, and leaves a,
  // b, c.
  for (auto name = components.rbegin(); name != components.rend(); ++name) queue_.emplace_front(*name);
  return {};
}

// Finished visits are dropped before the next component is taken. If one component follows a link
// with target `x/y`, the queue grows to three and the visit ends when it is back at one.
Status PathWalk::step() {
  while (!visits_.empty() && visits_.back().components_after_it >= queue_.size()) visits_.pop_back();
  TRY(begin());
  if (!at_directory()) return fail("ENOTDIR: path parent is not a directory");
  const std::string name = std::move(queue_.front());
  queue_.pop_front();
  return name == "." || name == ".." ? step_to_dots(name) : step_to_child(name);
}

Status PathWalk::step_to_dots(std::string_view dots) {
  TRY(check_search());
  TRY(begin());
  if (dots == ".") return {};
  // The start has no name, so stack_ is one longer than names_ and both shrink together.
  if (stack_.size() > 1) {
    stack_.pop_back();
    names_.pop_back();
  } else if (context_.start_directory) {
    return fail("EACCES: path escapes retained root");
  }
  return {};
}

Status PathWalk::step_to_child(const std::string& name) {
  // A trailing slash asks for a directory, so `new/` cannot count as a missing last component.
  const bool is_last = queue_.empty() && !trailing_slash_;
  Result<LookupEntry> found = file_system_.lookup(current().inode, name, context_.operation);
  if (mode_ == ExpansionMode::MayCreate && is_last && failed_with(found, "ENOENT:")) {
    last_is_missing_ = true;
    names_.push_back(name);
    return {};
  }
  LookupEntry child = TRY(std::move(found));
  result_.lookups.add(child.inode);
  result_.bindings.push_back({current().inode, name, child.inode});
  TRY(begin());
  if (child.attributes.kind == NodeKind::Symlink && (!is_last || context_.final_link == FinalLink::Follow)) {
    return follow(child.inode, name);
  }
  stack_.push_back(std::move(child));
  names_.push_back(name);
  return {};
}

Status PathWalk::follow(InodeRef link, const std::string& name) {
  const InodeRef parent = current().inode;
  // The same link may occur again once its target has been walked; it is a loop only while that is
  // still going on.
  const bool is_loop = std::ranges::any_of(
      visits_, [&](const Visit& visit) { return visit.link == link && visit.parent == parent; });
  if (is_loop || followed_.size() >= limits_.max_symlink_hops) return fail("ELOOP: too many symbolic links");
  // Recorded before enqueue() adds the target, since the size must count only what comes after the
  // link.
  visits_.push_back({link, parent, queue_.size()});
  followed_.push_back(describe_link(name));
  const std::string target = TRY(file_system_.readlink(link, context_.operation));
  TRY(begin());
  if (target.empty()) return fail("ENOENT: empty symlink target");
  if (contains_nul(target)) return fail("EIO: invalid symlink target");
  return enqueue(target);
}

SymlinkResolution PathWalk::describe_link(const std::string& name) const {
  std::vector<std::string_view> components(names_.begin(), names_.end());
  components.emplace_back(name);
  components.insert(components.end(), queue_.begin(), queue_.end());
  return {
      .root = stack_.front().inode,
      .parent = current().inode,
      .name = name,
      .path = join_path(components) + (trailing_slash_ ? "/" : ""),
      .is_final = queue_.empty(),
      .root_is_retained = context_.start_directory.has_value(),
  };
}

Status PathWalk::finish() {
  if (trailing_slash_) {
    if (!at_directory()) return fail("ENOTDIR: trailing slash requires a directory");
    TRY(check_search());
  }
  result_.canonical_path = join_path(names_);
  // The links are checked only now because the check takes the canonical path of the whole walk.
  for (const SymlinkResolution& link : followed_) {
    TRY(begin());
    TRY(file_system_.check_resolved_path(link, result_.canonical_path, context_.operation));
  }
  TRY(begin());
  if (!last_is_missing_) result_.entry = current();
  // For names a, b the stack is start, a, b and index 1 gives a; if b is missing the stack ends at
  // a, and index 1 still fits.
  if (!names_.empty()) result_.location = {stack_[names_.size() - 1].inode, names_.back()};
  return {};
}

}  // namespace

PathLimits effective_path_limits(FileSystem& file_system, const PathResolutionContext& context) {
  const PathLimits own = file_system.path_limits().value_or(PathLimits());
  return {
      .max_bytes = std::min(own.max_bytes, context.limits.max_bytes),
      .max_components = std::min(own.max_components, context.limits.max_components),
      .max_symlink_hops =
          std::min({own.max_symlink_hops, context.limits.max_symlink_hops, context.default_hop_limit}),
  };
}

Status check_expansion_limits(const PathLimits& limits, PathExtent extent) {
  if (!limits.admit(extent)) return fail("ENAMETOOLONG: path expansion exceeds filesystem limits");
  return {};
}

Result<PathExpansion> expand_path_components(FileSystem& file_system, std::string_view path,
                                             const PathResolutionContext& context, ExpansionMode mode) {
  TRY(begin_operation(context.operation));
  if (path.empty()) return fail("ENOENT: empty path");
  if (contains_nul(path)) return fail("EINVAL: NUL in path");
  const PathLimits limits = effective_path_limits(file_system, context);
  TRY(check_expansion_limits(limits, measure_path(path)));

  PathExpansion result{.lookups = LookupGuard(file_system)};
  Status walked = PathWalk(context, limits, mode, result).run(path);
  if (walked) return result;
  if (mode != ExpansionMode::MayCreate) walked = relabel_failure(std::move(walked), context.operation);
  // Done explicitly because the guard's destructor would drop a cleanup failure.
  const Status forgotten = result.lookups.forget_lookups();
  if (mode == ExpansionMode::MayBeMissing && failed_with(walked, "ENOENT:")) {
    // A missing component is a result here, reported as an expansion without an entry, but a
    // failed cleanup is still a failure.
    TRY(forgotten);
    return PathExpansion{.lookups = LookupGuard(file_system)};
  }
  if (forgotten) return fail(walked.error());
  return fail("{}; lookup cleanup also failed: {}", walked.error().message, forgotten.error().message);
}

}  // namespace vexa::vfs
