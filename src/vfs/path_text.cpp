/*
 * Cuts up, measures and checks paths purely as text, so "." and ".." count as ordinary components
 * and links play no part. Runs of slashes act as one separator throughout, which keeps the count
 * from measure_path equal to the number of pieces from path_components. Functions that return
 * views point into the caller's text, which must outlive them.
 */
#include "vfs/path_text.h"

#include "base/text.h"

namespace vexa::vfs {

std::vector<std::string_view> path_components(std::string_view path) {
  std::vector<std::string_view> components = split(path, '/');
  std::erase(components, std::string_view());
  return components;
}

PathExtent measure_path(std::string_view path) {
  PathExtent extent{.bytes = path.size()};
  // Starting as if after a slash makes the first character of a relative path open a component:
  // "a//b/" has 2 components and 5 bytes.
  char previous = '/';
  for (const char c : path) {
    if (previous == '/' && c != '/') ++extent.components;
    previous = c;
  }
  return extent;
}

std::string make_absolute_path(std::string_view path) {
  return path.empty() || path.starts_with('/') ? std::string(path) : fmt::format("/{}", path);
}

std::string_view without_trailing_slashes(std::string_view path) {
  while (path.ends_with('/')) path.remove_suffix(1);
  return path;
}

std::string parent_directory_path(std::string_view path) {
  path = without_trailing_slashes(path);
  if (path.empty()) return "/";
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  // Trimmed a second time because several slashes may precede the last name: "/a//b/" is cut to
  // "/a/" and then to "/a". For "/a" nothing remains, which means the root.
  const std::string_view parent = without_trailing_slashes(path.substr(0, slash));
  return parent.empty() ? "/" : std::string(parent);
}

Status check_path_argument(std::uint64_t max_components, std::string_view path) {
  if (measure_path(path).components > max_components) {
    return fail("ENAMETOOLONG: name too long, resolve '{}'", path);
  }
  return {};
}

bool is_name_component(std::string_view name) {
  return !is_one_of(name, {"", ".", ".."}) && !contains_nul(name) && name.find('/') == std::string_view::npos;
}

Status validate_name(std::string_view name) {
  // Tested before the length, so an overlong name that also contains a slash is reported as
  // EINVAL.
  if (!is_name_component(name)) return fail("EINVAL: expected one filesystem name component");
  if (name.size() > max_name_bytes) return fail("ENAMETOOLONG: name exceeds 255 bytes");
  return {};
}

}  // namespace vexa::vfs
