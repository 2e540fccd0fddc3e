/*
 * Passes memory hints to the system, which change speed and footprint but no contents.
 */
#include "base/large_buffer.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace vexa {

void prefer_huge_pages([[maybe_unused]] void* block, [[maybe_unused]] std::size_t size) {
#ifdef MADV_HUGEPAGE
  constexpr std::size_t least_size = std::size_t{4} << 20;
  if (size < least_size) return;
  // madvise wants a page-aligned start, so the range begins at the block's first page and grows by
  // that offset.
  const std::size_t offset = reinterpret_cast<std::uintptr_t>(block) % sysconf(_SC_PAGESIZE);
  madvise(static_cast<char*>(block) - offset, size + offset, MADV_HUGEPAGE);
#endif
}

void return_freed_memory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

}  // namespace vexa
