/*
 * Reads and writes whole files, collects the output of shell commands and owns temporary
 * directories. Trouble with a file or with starting a command is thrown, but a command that starts
 * and then fails only shows in its status. ScratchDirectory::add goes through write_file, so the
 * path it returns names a finished file.
 */
#include "support/host.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace vexa::test {

Bytes read_file(const std::filesystem::path& path) {
  Bytes bytes(std::filesystem::file_size(path));
  std::ifstream file(path, std::ios::binary);
  file.read(reinterpret_cast<char*>(bytes.data()), std::ssize(bytes));
  if (!file) throw std::runtime_error("cannot read " + path.string());
  return bytes;
}

void write_file(const std::filesystem::path& path, ByteView bytes) {
  std::ofstream file(path, std::ios::binary);
  // The flush makes a late write error show in the check below; the destructor would swallow it.
  file << as_text(bytes) << std::flush;
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

ProgramOutput run_program(const std::string& command) {
  std::FILE* const pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
  ProgramOutput result;
  std::array<char, 65536> chunk{};
  while (const std::size_t count = std::fread(chunk.data(), 1, chunk.size(), pipe)) {
    result.output.append(chunk.data(), count);
  }
  const int status = pclose(pipe);
  // -1 stands for a command ended by a signal.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

ScratchDirectory::ScratchDirectory() {
  std::string name = std::filesystem::temp_directory_path() / "vexa-test-XXXXXX";
  // mkdtemp replaces the X's in place, so name then holds the real path.
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot create " + name);
  root_ = name;
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

std::string ScratchDirectory::add(std::string_view name, ByteView bytes) const {
  write_file(path(name), bytes);
  return path(name);
}

}  // namespace vexa::test
