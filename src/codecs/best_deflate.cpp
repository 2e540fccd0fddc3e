#include "codecs/best_deflate.h"

#include <libdeflate.h>

#include <memory>

namespace vexa::codecs {

Result<Bytes> zlib_compress_best(ByteView input) {
  constexpr int level = 9;
  const std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
      libdeflate_alloc_compressor(level), libdeflate_free_compressor);
  if (!compressor) return fail("out of memory for compression");

  // Left uninitialised, the part of the worst case that is not needed is never paged in.
  const std::size_t room = libdeflate_zlib_compress_bound(compressor.get(), input.size());
  const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(room);
  const std::size_t size =
      libdeflate_zlib_compress(compressor.get(), input.data(), input.size(), buffer.get(), room);
  if (size == 0) return fail("compression failed");
  return to_bytes(ByteView(buffer.get(), size));
}

}  // namespace vexa::codecs
