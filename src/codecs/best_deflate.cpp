#include "codecs/best_deflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <memory>

#include "base/arithmetic.h"
#include "codecs/checksums.h"
#include "codecs/deflate/final_block.h"

namespace vexa::codecs {
namespace {

// Deflate window of 32 KiB, and the flag for the slowest, smallest compression (RFC 1950, 2.2).
constexpr std::array<std::uint8_t, 2> zlib_header = {0x78, 0xDA};
constexpr int level = 9;

// The LEN and NLEN fields of an empty stored block (RFC 1951, 3.2.4), which follow its three header bits and
// the padding to a byte boundary.
constexpr std::array<std::uint8_t, 4> empty_stored_lengths = {0x00, 0x00, 0xFF, 0xFF};
constexpr unsigned stored_header_bits = 3;

using Compressor = std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)>;

// Appends one slice's deflate data with its final block made an ordinary one (RFC 1951, 3.2.3), followed by
// an empty stored block that brings the next slice's data to a byte boundary. That block's header is three
// zero bits, which the padding of the last byte holds where it is long enough.
Status append_unfinished(Bytes& output, MutableByteView data) {
  const deflate::FinalBlock final_block = TRY(deflate::find_final_block(data));
  data[final_block.start / 8] &= ~(1U << (final_block.start % 8));
  const std::size_t size = ceil_div(final_block.end, 8);
  const unsigned used_bits = final_block.end % 8;
  if (used_bits != 0) data[size - 1] &= (1U << used_bits) - 1;
  append(output, data.first(size));
  if (used_bits == 0 || 8 - used_bits < stored_header_bits) output.push_back(0);
  append(output, empty_stored_lengths);
  return {};
}

}  // namespace

Result<Bytes> zlib_compress_best(ByteView input, const StopTest& stop) {
  const Compressor compressor(libdeflate_alloc_compressor(level), libdeflate_free_compressor);
  if (!compressor) return fail("out of memory for compression");

  const std::size_t slice_size = std::min(input.size(), zlib_best_slice_size);
  Bytes slice_data(libdeflate_deflate_compress_bound(compressor.get(), slice_size));
  Bytes output = to_bytes(zlib_header);
  std::uint32_t checksum = 1;
  do {
    TRY(stop());
    const ByteView slice = input.first(std::min(input.size(), slice_size));
    input = input.subspan(slice.size());
    const std::size_t size = libdeflate_deflate_compress(compressor.get(), slice.data(), slice.size(),
                                                         slice_data.data(), slice_data.size());
    if (size == 0) return fail("compression failed");
    if (input.empty()) {
      append(output, ByteView(slice_data).first(size));
    } else {
      TRY(append_unfinished(output, MutableByteView(slice_data).first(size)));
    }
    checksum = adler32_update(slice, checksum);
  } while (!input.empty());
  append_be<std::uint32_t>(output, checksum);
  return output;
}

}  // namespace vexa::codecs
