// Fresh memory costs a page fault for every 4 KiB that is touched. For a page-sized picture that takes far
// longer than painting it, so such buffers ask for the system's huge pages.
#pragma once

#include <cstddef>
#include <vector>

namespace vexa {

// Only a hint: it does nothing for a small block, or where the system has no huge pages.
void prefer_huge_pages(void* block, std::size_t size);

// Gives the system back the whole pages of freed blocks. Memory freed amid the blocks that a thread still
// holds otherwise stays with the process, and a new large buffer cannot use it.
void return_freed_memory();

// vector::reserve, for a buffer that may be large and that will be written throughout.
template <typename T>
void reserve_large(std::vector<T>& buffer, std::size_t capacity) {
  if (capacity <= buffer.capacity()) return;
  buffer.reserve(capacity);
  prefer_huge_pages(buffer.data(), capacity * sizeof(T));
}

// Such a buffer of value-initialised elements.
template <typename T>
std::vector<T> large_vector(std::size_t size) {
  std::vector<T> buffer;
  reserve_large(buffer, size);
  buffer.resize(size);
  return buffer;
}

}  // namespace vexa
