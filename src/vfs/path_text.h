// Paths and names as byte strings; nothing here consults a file system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/arithmetic.h"
#include "base/result.h"

namespace vexa::vfs {

inline constexpr std::size_t max_name_bytes = 255;

struct PathExtent {
  std::uint64_t bytes = 0;
  std::uint64_t components = 0;

  // With a slash and one more component.
  PathExtent with(std::string_view name) const { return {bytes + 1 + name.size(), components + 1}; }
};

struct PathLimits {
  std::uint64_t max_bytes = unlimited;
  std::uint64_t max_components = unlimited;
  std::uint64_t max_symlink_hops = unlimited;

  bool admit(PathExtent extent) const {
    return extent.bytes <= max_bytes && extent.components <= max_components;
  }
  bool operator==(const PathLimits&) const = default;
};

// The non-empty pieces between slashes.
std::vector<std::string_view> path_components(std::string_view path);
PathExtent measure_path(std::string_view path);

// The absolute path of these components; "/" for none.
template <typename Components>
std::string join_path(const Components& components) {
  std::string path;
  for (const auto& component : components) path.append("/").append(component);
  return path.empty() ? "/" : path;
}

// Puts "/" before a relative path. The empty path stays empty.
std::string make_absolute_path(std::string_view path);

// "/a/b/" gives "/a", "/a" and "" give "/", and "a" gives ".".
std::string parent_directory_path(std::string_view path);

std::string_view without_trailing_slashes(std::string_view path);

// Refuses a command's path argument that has too many components.
Status check_path_argument(std::uint64_t max_components, std::string_view path);

inline bool contains_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// Not empty, "." or "..", and free of slashes and NUL.
bool is_name_component(std::string_view name);

// As is_name_component, and not too long.
Status validate_name(std::string_view name);

}  // namespace vexa::vfs
