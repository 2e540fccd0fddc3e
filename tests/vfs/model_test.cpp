// Random operations, applied to the file system and to a plain map of paths, must have the same effects.
#include <map>
#include <random>
#include <set>

#include "fixture.h"
#include "sources.h"

namespace vexa::vfs {
namespace {

// Both limits are small enough to be hit often: the four names give 4 + 16 + 64 = 84 paths for 13
// places beside the root, and four texts of the greatest length, 19, already exceed 60 bytes.
constexpr std::uint64_t max_inodes = 14;
constexpr std::uint64_t max_total_bytes = 60;

using Path = std::vector<std::string>;  // Compares in the order of a listing.

// Each operation gives the errno name of its failure, or "".
class Model {
 public:
  // Truncation comes before the check for space, so a failed write leaves an old file empty. With
  // 55 bytes in all, 10 of them in this file, a text of 19 gives 45 + 19 = 64 and fails, and 45
  // bytes remain. Content is shared, so the other links see the change.
  std::string write(const Path& path, const std::string& text, bool append) {
    if (auto error = walk(path); !error.empty()) return error;
    if (is_directory(path)) return "EISDIR";
    if (entries_.contains(path) && !append) entries_[path]->clear();
    if ((!entries_.contains(path) && is_full()) || bytes() + text.size() > max_total_bytes) return "ENOSPC";
    *entries_.try_emplace(path, std::make_shared<std::string>()).first->second += text;
    return "";
  }

  // Puts a new file in place of the old one, so other links keep the old text, unlike with write.
  // The limits are tested on a copy, which is dropped on failure.
  std::string publish(const Path& path, const std::string& text) {
    if (auto error = walk(path); !error.empty()) return error;
    if (is_directory(path)) return "EINVAL";
    Model after = *this;
    after.entries_[path] = std::make_shared<std::string>(text);
    if (after.inodes() > max_inodes || after.bytes() > max_total_bytes) return "ENOSPC";
    *this = after;
    return "";
  }

  std::string mkdir(const Path& path) { return add(path, nullptr); }

  std::string link(const Path& source, const Path& path) {
    if (auto error = find(source); !error.empty()) return error;
    if (auto error = walk(path); !error.empty()) return error;
    return is_directory(source) ? "EPERM" : add(path, entries_[source]);
  }

  std::string remove(const Path& path, bool recursive) {
    if (auto error = find(path); !error.empty()) return error;
    if (is_directory(path) && !recursive) return "EISDIR";
    std::erase_if(entries_, [&](const auto& entry) { return is_within(entry.first, path); });
    return "";
  }

  std::string rename(const Path& from, const Path& to) {
    // Both parents are checked before the source itself, which settles the error when several
    // apply.
    for (const std::string& error : {walk(from), walk(to), find(from)}) {
      if (!error.empty()) return error;
    }
    const bool replaces = entries_.contains(to);
    // Renaming one link of a file onto another does nothing, and both names stay. The test for
    // null is needed because directories are all null and would otherwise pass for links of each
    // other.
    if (from == to || (replaces && entries_[from] && entries_[from] == entries_[to])) return "";
    if (is_within(to, from)) return "EINVAL";
    if (replaces && is_directory(from) != is_directory(to)) return is_directory(to) ? "EISDIR" : "ENOTDIR";
    // The subtree includes its top, so an empty directory counts 1 and may be replaced.
    if (subtree(to).size() > 1) return "ENOTEMPTY";
    // The loop runs over a copy, so the entries may change meanwhile. Moving a/b to c turns a/b/x
    // into c/x: the new top, then what followed the old one.
    for (const auto& [path, content] : subtree(from)) {
      Path moved = to;
      moved.insert(moved.end(), path.begin() + std::ssize(from), path.end());
      entries_.erase(path);
      entries_[moved] = content;
    }
    return "";
  }

  // Counts names, so a second link to a file adds one here, while bytes() counts its content once.
  std::uint64_t inodes() const { return 1 + entries_.size(); }

  std::uint64_t bytes() const {
    std::set<const std::string*> seen;
    std::uint64_t sum = 0;
    for (const auto& [path, content] : entries_)
      sum += content && seen.insert(content.get()).second ? content->size() : 0;
    return sum;
  }

  std::string dump() const {
    std::string words;
    for (const auto& [path, content] : entries_) {
      words += (words.empty() ? "" : " ") + join_path(path).substr(1) + (content ? "=" + *content : "/");
    }
    return words;
  }

 private:
  using Entries = std::map<Path, std::shared_ptr<std::string>>;  // Null for a directory.

  // Compares whole names, so a/b lies within a but ab does not. A path is within itself.
  static bool is_within(const Path& path, const Path& top) {
    return std::ranges::mismatch(top, path).in1 == top.end();
  }
  bool is_directory(const Path& path) const { return entries_.contains(path) && !entries_.at(path); }
  bool is_full() const { return inodes() == max_inodes; }

  Entries subtree(const Path& top) const {
    Entries entries = entries_;
    std::erase_if(entries, [&](const auto& entry) { return !is_within(entry.first, top); });
    return entries;
  }

  // Checks the parents from the top down and stops at the first that is missing or not a
  // directory. The last name is not looked at, and the path must not be empty.
  std::string walk(const Path& path) const {
    for (auto end = path.begin() + 1; end != path.end(); ++end) {
      const Path parent(path.begin(), end);
      if (!is_directory(parent)) return entries_.contains(parent) ? "ENOTDIR" : "ENOENT";
    }
    return "";
  }

  std::string find(const Path& path) const {
    return walk(path).empty() && !entries_.contains(path) ? "ENOENT" : walk(path);
  }

  std::string add(const Path& path, std::shared_ptr<std::string> content) {
    if (auto error = walk(path); !error.empty()) return error;
    if (entries_.contains(path)) return "EEXIST";
    if (is_full()) return "ENOSPC";
    entries_[path] = std::move(content);
    return "";
  }

  Entries entries_;
};

// The same operations on the real thing.
class Subject {
 public:
  const Mount mount{MemoryLimits{.max_total_bytes = max_total_bytes, .max_inodes = max_inodes}};

  Status publish(const Path& path, const std::string& text) const {
    PathExpansion parent = TRY(parent_of(path));
    PublicationRequest request;
    if (const auto old = expand_path(*mount, join_path(path), {}))
      request.receipt = old->entry->attributes.snapshot;
    parent.lookups.add(
        TRY(mount->publish_file(parent.entry->inode, path.back(), source_of({text}), request)).entry.inode);
    return {};
  }

  Status mkdir(const Path& path) const {
    PathExpansion parent = TRY(parent_of(path));
    parent.lookups.add(TRY(mount->mkdir(parent.entry->inode, path.back(), {})).entry.inode);
    return {};
  }

  Status link(const Path& source, const Path& path) const {
    const PathExpansion node = TRY(expand_path(*mount, join_path(source), {}));
    PathExpansion parent = TRY(parent_of(path));
    parent.lookups.add(
        TRY(mount->atomic_link(node.entry->inode, parent.entry->inode, path.back(), {})).inode);
    return {};
  }

  Status rename(const Path& from, const Path& to) const {
    const PathExpansion old_parent = TRY(parent_of(from));
    const PathExpansion new_parent = TRY(parent_of(to));
    return mount->rename(old_parent.entry->inode, from.back(), new_parent.entry->inode, to.back(), {});
  }

 private:
  // The trailing slash demands a directory, so a parent that is a file is refused here, as walk()
  // does in the model.
  Result<PathExpansion> parent_of(const Path& path) const {
    return expand_path(*mount, parent_directory_path(join_path(path)) + "/", {});
  }
};

TEST(Model, AgreesWithTheFileSystemOnRandomOperations) {
  std::set<std::string> outcomes;
  for (unsigned seed = 0; seed < 20; ++seed) {
    // The standard fixes the sequence of this generator, and % is used instead of a distribution,
    // whose results depend on the library. A seed and a step thus name the same operation
    // everywhere.
    std::mt19937 random(seed);
    const auto random_path = [&] {
      Path path(1 + random() % 3);
      // "a.b" tests the order of listings: compared name by name, the children of a come before
      // it, but as a joined string it would precede "a/b", since a dot sorts before a slash.
      for (std::string& name : path) name = std::array{"a", "a.b", "ab", "c"}[random() % 4];
      return path;
    };
    Model model;
    const Subject subject;
    const Mount& mount = subject.mount;
    for (int step = 0; step < 600; ++step) {
      const Path path = random_path();
      const Path other = random_path();
      const std::string text(random() % 20, static_cast<char>('A' + step % 26));
      const bool flag = random() % 2 == 0;
      const OutputOptions output{flag ? Disposition::Append : Disposition::Truncate};
      std::pair<Status, std::string> both;
      switch (random() % 9) {
        case 0: both = {mount.write(join_path(path), text, output), model.write(path, text, flag)}; break;
        case 1: both = {subject.publish(path, text), model.publish(path, text)}; break;
        case 2: both = {subject.link(path, other), model.link(path, other)}; break;
        case 3:
          both = {remove_path_blocking(*mount, join_path(path), {flag}), model.remove(path, flag)};
          break;
        case 4:
        case 5: both = {subject.mkdir(path), model.mkdir(path)}; break;
        default: both = {subject.rename(path, other), model.rename(path, other)}; break;
      }
      SCOPED_TRACE(fmt::format("seed {}, step {}: {} {}", seed, step, join_path(path), join_path(other)));
      const auto& [actual, expected] = both;
      ASSERT_EQ(actual ? "" : error_of(actual).substr(0, error_of(actual).find(':')), expected);
      ASSERT_EQ(mount.dump(), model.dump());
      ASSERT_EQ(mount.usage().total_bytes, model.bytes());
      ASSERT_EQ(mount.usage().inodes, model.inodes());
      outcomes.insert(expected);
    }
    // Each path starts with one of these names, so this empties the tree; force covers those that
    // are absent. Any lookup or handle left over from the steps would show in the usage.
    for (const char* name : {"a", "a.b", "ab", "c"})
      must(remove_path_blocking(*mount, name, {.recursive = true, .force = true}));
    ASSERT_EQ(mount.usage(), Mount().usage());
  }
  // Guards the test itself: if some kind of failure never came up, the agreement would prove less
  // than it seems.
  EXPECT_THAT(outcomes, testing::ElementsAre("", "EEXIST", "EINVAL", "EISDIR", "ENOENT", "ENOSPC", "ENOTDIR",
                                             "ENOTEMPTY", "EPERM"));
}

}  // namespace
}  // namespace vexa::vfs
