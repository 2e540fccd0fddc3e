/*
 * Puts bytes in an anonymous memory file, for code that accepts only file names. The path names
 * the descriptor, so it works only while the object lives.
 */
#include "ocr/engine/memory_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace vexa::ocr {

Result<MemoryFile> MemoryFile::create(std::string_view contents) {
  MemoryFile file(memfd_create("vexa-ocr-dictionary", MFD_CLOEXEC));
  if (file.descriptor_ < 0) return fail("cannot create an in-memory file");
  while (!contents.empty()) {
    const ssize_t written = write(file.descriptor_, contents.data(), contents.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return fail("cannot write an in-memory file");
    // A write may take only part of the contents; the loop goes on with the rest.
    contents.remove_prefix(written);
  }
  // Tests early that the path can be opened.
  const MemoryFile reopened(open(file.path().c_str(), O_RDONLY | O_CLOEXEC));
  if (reopened.descriptor_ < 0) return fail("cannot open an in-memory file by its path");
  return file;
}

MemoryFile::~MemoryFile() {
  if (descriptor_ >= 0) close(descriptor_);
}

std::string MemoryFile::path() const { return fmt::format("/proc/self/fd/{}", descriptor_); }

}  // namespace vexa::ocr
