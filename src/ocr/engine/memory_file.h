#pragma once

#include <string>
#include <utility>

#include "base/result.h"

namespace vexa::ocr {

// An anonymous in-memory file with a path, for the engine's user dictionaries, which it only reads by name.
class MemoryFile {
 public:
  // Also fails when the path cannot be opened, as without /proc: the engine would go on without the file.
  static Result<MemoryFile> create(std::string_view contents);

  MemoryFile(MemoryFile&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  MemoryFile& operator=(MemoryFile&&) = delete;
  ~MemoryFile();

  std::string path() const;

 private:
  explicit MemoryFile(int descriptor) : descriptor_(descriptor) {}

  int descriptor_;
};

}  // namespace vexa::ocr
