// Files and programs of the machine that runs the tests, for consulting independent readers.
#pragma once

#include <filesystem>
#include <string>

#include "base/bytes.h"

namespace vexa::test {

// Both throw when they fail.
Bytes read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, ByteView bytes);

struct ProgramOutput {
  int status = 0;
  std::string output;
};

// Runs a shell command line and collects its standard output.
ProgramOutput run_program(const std::string& command);

// A new directory that is removed, with its contents, with this object.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory();

  std::string path(std::string_view name) const { return root_ / name; }

  // Writes a file and returns its path.
  std::string add(std::string_view name, ByteView bytes) const;

 private:
  std::filesystem::path root_;
};

}  // namespace vexa::test
