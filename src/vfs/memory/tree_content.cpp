// The members of Tree that grow and shrink files.
#include <algorithm>

#include "vfs/memory/tree.h"

namespace vexa::vfs {
namespace {

// Floor for buffers that grow by doubling, so a file that starts with a few bytes does not need a
// new buffer for each of its first writes.
constexpr std::uint64_t smallest_capacity = 64;

// A first write of this order is probably not the last, and gets one of two steps at once.
constexpr std::uint64_t least_stepped_write = std::uint64_t{8} << 10;
constexpr std::uint64_t small_step = std::uint64_t{16} << 10;
constexpr std::uint64_t large_step = std::uint64_t{64} << 10;

// With a second owner of the content, a write in place would show through to that owner as well.
bool is_shared(const File& file) { return file.content.use_count() > 1; }

}  // namespace

Status Tree::check_file_size(std::uint64_t size) const {
  if (size > std::min(max_file_offset, limits_.max_file_bytes)) return fail("EFBIG: file too large");
  return {};
}

Status Tree::check_new_size(const File& file, std::uint64_t size) const {
  TRY(check_file_size(size));
  // The whole new size is compared, not the growth, which is why the file's present size is handed
  // to free_bytes.
  if (size > free_bytes(file.size())) return fail("ENOSPC: byte limit exceeded");
  return {};
}

Status Tree::check_content_growth_room(const File& file, std::uint64_t new_size) const {
  // A shared content needs a full copy before it can change, so its spare capacity does not count.
  if (!is_shared(file) && file.content->capacity() >= new_size) return {};
  return ledger_->check_room({.bytes = new_size});
}

// With all three limits absent, a first write of 10 KiB gets 16 KiB and one of 20 KiB gets 64 KiB.
// With a limit set, both get 64 KiB if that much is free everywhere, else the doubling rule
// applies: growing from 100 to 150 bytes gives 200.
std::uint64_t Tree::preferred_capacity(std::uint64_t old_size, std::uint64_t new_size) const {
  if (old_size == 0 && new_size >= least_stepped_write && new_size <= large_step) {
    if (std::min({limits_.max_total_bytes, limits_.max_file_bytes, limits_.max_retained_bytes}) ==
        unlimited) {
      return new_size <= small_step ? small_step : large_step;
    }
    const std::uint64_t free_memory = limits_.max_retained_bytes - ledger_->used().bytes;
    if (std::min({free_bytes(), limits_.max_file_bytes, free_memory}) >= large_step) return large_step;
  }
  // The cap cannot fall below `new_size`, because write_content has already checked that size
  // against the same limit.
  return std::min(std::max({2 * old_size, new_size, smallest_capacity}), limits_.max_file_bytes);
}

Status Tree::move_to_exact_buffer(File& file, std::uint64_t capacity) {
  Content content = TRY(Content::with_capacity(*ledger_, capacity));
  TRY(content.write(0, file.content->slice(0, capacity)));
  // Swapped in only after the allocation and the copy have succeeded, so a failure leaves the file
  // with its old content.
  file.replace_content(std::move(content));
  return {};
}

Status Tree::write_content(File& file, std::uint64_t offset, ByteView data) {
  // A write inside the file keeps its size: 20 bytes at offset 40 of a 100-byte file leave it at
  // 100. The addition saturates, so a huge offset cannot wrap round to a small size that would
  // pass the check.
  const std::uint64_t size = std::max(saturating_add(offset, data.size()), file.size());
  TRY(check_new_size(file, size));
  if (is_shared(file)) {
    TRY(move_to_exact_buffer(file, size));
  } else {
    TRY(file.content->reserve_memory(*ledger_, size, preferred_capacity(file.size(), size)));
  }
  TRY(file.content->write(offset, data, lent_));
  file.used_bytes.set(size);
  file.stamp_modification(wall_clock());
  return {};
}

Status Tree::resize_content(File& file, std::uint64_t size) {
  TRY(check_new_size(file, size));
  TRY(move_to_exact_buffer(file, size));
  // The copy brings over only old bytes, so for a growing file this empty write at the new end is
  // the step that extends the content.
  TRY(file.content->write(size, {}));
  file.used_bytes.set(size);
  file.stamp_modification(wall_clock());
  return {};
}

}  // namespace vexa::vfs
