/*
 * Decompresses Flate and LZW data in chunks, so that limits are checked between them, after
 * reserving the decoder's working memory from the pool. decode_flate chooses the framing from the
 * first bytes: zlib, gzip, else bare deflate. For zlib data the header and checksum are handled
 * here and the body is inflated as bare deflate, which lets a missing checksum be told from a
 * wrong one.
 */
#include "pdf/reader/filters/compression_filters.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <array>
#include <memory>

#include "codecs/checksums.h"
#include "codecs/lzw.h"

namespace vexa::pdf {
namespace {

constexpr std::string_view invalid_flate = "invalid Flate stream";
constexpr std::uint64_t inflater_pool_bytes = 69'760;
constexpr std::uint64_t lzw_pool_bytes = 20'528;

// The most that a decoder reads or writes between two polls.
constexpr std::size_t chunk_size = 16 * 1024;
using Chunk = std::array<std::uint8_t, chunk_size>;

ByteView next_chunk(ByteView input) { return input.first(std::min(input.size(), chunk_size)); }

// As the window sizes by which zlib is told of them.
enum class Framing { bare = -MAX_WBITS, gzip = MAX_WBITS + 16 };

// Inflates one stream, and gives the input that follows it.
Result<ByteView> inflate_stream(ByteView input, Framing framing, DecodeBuffer& output, PdfBudget& budget) {
  // Zeroed fields make zlib use its default allocator.
  z_stream stream{};
  if (inflateInit2(&stream, static_cast<int>(framing)) != Z_OK) return fail(working_memory_exceeded);
  // Frees zlib's state on every way out, including the early returns of TRY.
  const std::unique_ptr<z_stream, int (*)(z_stream*)> end_on_return(&stream, inflateEnd);
  Chunk chunk;
  while (true) {
    const ByteView offered = next_chunk(input);
    stream.next_in = offered.data();
    stream.avail_in = offered.size();
    stream.next_out = chunk.data();
    stream.avail_out = chunk.size();
    const int status = inflate(&stream, Z_NO_FLUSH);
    // The output chunk is empty at each call, so a lack of progress can only mean that the input
    // has run out.
    if (status == Z_BUF_ERROR) return fail("unexpected end of file");
    if (status != Z_OK && status != Z_STREAM_END) return fail(invalid_flate);
    // zlib leaves the count of unread bytes in avail_in: with 16,384 offered and 100 left, the
    // input moves on by 16,284.
    input = input.subspan(offered.size() - stream.avail_in);
    TRY(budget.poll(offered.size()));
    TRY(output.append(ByteView(chunk).first(chunk.size() - stream.avail_out)));
    if (status == Z_STREAM_END) return input;
  }
}

Status inflate_zlib(ByteView input, DecodeBuffer& output, PdfBudget& budget,
                    const std::function<Status()>& accept_missing_checksum) {
  // The top four bits give the window size and may be at most 7, for 32 KiB. So 0x78 passes and
  // 0x88 does not.
  const bool window_too_large = (input[0] & 0x80) != 0;
  if (window_too_large || needs_preset_dictionary(input)) return fail(invalid_flate);
  const ByteView rest = TRY(inflate_stream(input.subspan(zlib_header_size), Framing::bare, output, budget));
  // Only a wholly absent checksum is put to the callback, whose status becomes the result. One to
  // three leftover bytes fail below.
  if (rest.empty() && accept_missing_checksum) {
    TRY(budget.check_stop());
    return accept_missing_checksum();
  }
  // The checksum covers everything in the buffer, so the output must be empty when decoding
  // starts. Bytes after the checksum are ignored.
  if (rest.size() < zlib_checksum_size ||
      load_be<std::uint32_t>(rest.data()) != codecs::adler32_update(output.bytes())) {
    return fail(invalid_flate);
  }
  return {};
}

}  // namespace

bool has_zlib_header(ByteView data) {
  // The first two bytes, read as one big-endian number, must be a multiple of 31: 0x789C is 30,876
  // = 31 * 996.
  return data.size() >= zlib_header_size && (data[0] & 0x0F) == Z_DEFLATED &&
         load_be<std::uint16_t>(data.data()) % 31 == 0;
}

// The caller must make sure that there are at least two bytes, as has_zlib_header does.
bool needs_preset_dictionary(ByteView zlib_data) { return (zlib_data[1] & 0x20) != 0; }

Status decode_flate(ByteView input, DecodeBuffer& output, PdfBudget& budget,
                    const std::function<Status()>& accept_missing_checksum) {
  // Held until the function returns, for as long as the inflater may exist.
  const PoolReservation inflater = TRY(PoolReservation::acquire(budget.pool(), inflater_pool_bytes));
  if (has_zlib_header(input)) return inflate_zlib(input, output, budget, accept_missing_checksum);
  const Framing framing = as_text(input).starts_with("\x1F\x8B") ? Framing::gzip : Framing::bare;
  // A gzip file may hold several members in a row, whose outputs are joined. Anything left after a
  // member must be another one, or decoding fails.
  do {
    input = TRY(inflate_stream(input, framing, output, budget));
  } while (framing == Framing::gzip && !input.empty());
  return {};
}

Status decode_lzw(ByteView input, double early_change, DecodeBuffer& output, PdfBudget& budget) {
  const PoolReservation decoder = TRY(PoolReservation::acquire(budget.pool(), lzw_pool_bytes));
  const auto state =
      std::make_unique<codecs::LzwDecoderState>(codecs::LzwFormat{.early_change = early_change});
  Chunk chunk;
  while (true) {
    const codecs::LzwResult result = codecs::lzw_decode(*state, next_chunk(input), chunk);
    input = input.subspan(result.consumed);
    TRY(budget.poll(result.consumed));
    // Stored before the status is looked at, since the last call may both write bytes and report
    // the end.
    TRY(output.append(ByteView(chunk).first(result.written)));
    if (result.status == codecs::LzwStatus::end_of_data) return {};
    if (result.status == codecs::LzwStatus::invalid_code) return fail("Invalid LZW code");
    // Needing input is normal while some is left, because the decoder sees one chunk at a time.
    if (result.status == codecs::LzwStatus::need_input && input.empty()) return fail("Truncated LZW stream");
  }
}

}  // namespace vexa::pdf
