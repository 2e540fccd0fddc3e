/*
 * Lets tests drive a file system by paths and short texts instead of inodes and handles. Paths go
 * through expand, and the inode found there is passed to the file system's own calls. populate and
 * dump share one notation, in which "d/ d/f=text l->d" is a directory, a file in it and a link, so
 * a test can set up a tree and compare the outcome as a string. Unexpected failures throw through
 * must, while write returns its status and read gives the error's text in place of the content.
 */
#include "fixture.h"

#include "base/text.h"

namespace vexa::vfs {
namespace {

std::string text_of(const Result<Bytes>& bytes) {
  return bytes ? std::string(as_text(*bytes)) : error_of(bytes);
}

}  // namespace

// GoogleTest prints values with this when a comparison of usages fails.
std::ostream& operator<<(std::ostream& stream, const FileSystemUsage& usage) {
  return stream << fmt::format(
             "{} bytes, {} retained, {} units, {} inodes; session: {} inodes, {} lookups, {} handles",
             usage.total_bytes, usage.retained_bytes, usage.metadata_units, usage.inodes,
             usage.session.inodes, usage.session.lookups, usage.session.handles);
}

OperationContext cancelled_context() {
  OperationContext context{.token = std::make_shared<CancellationToken>()};
  context.token->cancel();
  return context;
}

// Lets `call` runs of the hook pass and fails all later ones: with 2, the third is the first to
// fail. Copies of the context share the counter, so their runs add up.
OperationContext failing_from(int call) {
  return {.hook = [left = std::make_shared<int>(call)] {
    return (*left)-- > 0 ? Status() : fail("EIO: injected");
  }};
}

Status Mount::write(std::string_view path, std::string_view text, const OutputOptions& options) const {
  return write_file_blocking(*file_system_, path, as_bytes(text), options);
}

std::string Mount::read(std::string_view path, const ReadOptions& options) const {
  return text_of(read_file_blocking(*file_system_, path, options));
}

std::string Mount::read(InodeRef inode, HandleRef handle) const {
  return text_of(file_system_->read(inode, handle, 0, unlimited, {}));
}

// A link at the end of the path is not followed, so stat and chmod act on the link itself, and
// dump can read its target.
PathExpansion Mount::expand(std::string_view path, ExpansionMode mode) const {
  return must(expand_path_components(*file_system_, path, {.final_link = FinalLink::DoNotFollow}, mode));
}

void Mount::populate(std::string_view words) const {
  for (const std::string_view word : split_white_space(words)) {
    // The equals sign is looked for first, so a word that has one is a file even if it also
    // contains an arrow. Words end at white space, so contents cannot include any.
    if (const auto file = split_once(word, '=')) {
      must(write(file->first, file->second));
      continue;
    }
    const std::size_t arrow = word.find("->");
    // Without an arrow, substr takes the whole word; "d/" and "d" both make the directory d.
    PathExpansion place = expand(without_trailing_slashes(word.substr(0, arrow)), ExpansionMode::MayCreate);
    const auto& [parent, name] = place.location.value();
    place.lookups.add(arrow == std::string_view::npos
                          ? must(file_system_->mkdir(parent, name, {})).entry.inode
                          : must(file_system_->symlink(parent, name, word.substr(arrow + 2), {})).inode);
  }
}

void Mount::dump_into(std::string& words, const std::string& prefix) const {
  const PathExpansion directory = expand("/" + prefix);
  const InodeRef inode = directory.entry->inode;
  const HandleRef handle = must(file_system_->opendir(inode, {}));
  const DirectoryListing listing = must(file_system_->readdir(inode, handle, 0, unlimited, {}));
  // The handle is released before the entries are visited, so the recursion below never holds more
  // than one open.
  must(file_system_->releasedir(inode, handle));
  for (const DirectoryEntry& entry : listing.entries) {
    const std::string path = prefix + entry.name;
    // Leaves out only "dev" at the root, as `path` includes the prefix: "d/dev" is listed.
    if (path == "dev") continue;
    words += (words.empty() ? "" : " ") + path;
    if (entry.kind == NodeKind::Directory) {
      // The slash is added to the directory's own word before its children append theirs: "d"
      // becomes "d/", then "d/ d/f=x".
      dump_into(words += "/", path + "/");
    } else if (entry.kind == NodeKind::Symlink) {
      words += "->" + must(file_system_->readlink(expand(path).entry->inode, {}));
    } else {
      words += "=" + read(path);
    }
  }
}

std::string Mount::dump() const {
  std::string words;
  dump_into(words, "");
  return words;
}

// Makes a lookup of its own besides those of expand. Nothing here forgets it, so that is left to
// the caller.
InodeRef Mount::hold(std::string_view path) const {
  const PathExpansion found = expand(path);
  return must(file_system_->lookup(found.location->parent, found.location->name, {})).inode;
}

NodeAttributes Mount::stat(std::string_view path) const { return expand(path).entry->attributes; }

void Mount::chmod(std::string_view path, std::uint32_t mode) const {
  must(file_system_->setattr(expand(path).entry->inode, {}, {.mode = mode}, {}));
}

}  // namespace vexa::vfs
