// A byte of options, then data that our encoders write and our decoders must give back unchanged: zlib, TIFF
// LZW and the four fax codings.

#include <cstdio>
#include <cstdlib>

#include "codecs/checksums.h"
#include "codecs/deflate.h"
#include "codecs/fax/decoder.h"
#include "codecs/fax/encoder.h"
#include "codecs/inflate.h"
#include "codecs/lzw.h"
#include "harness.h"

namespace vexa::fuzz {
namespace {

// Aborts, so that a broken round trip ends the process as a crash. Code after a call may rely on
// the condition, as check_zlib does before it reads through `inflated`.
void expect(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "Round trip broken: %s\n", what);
  std::abort();
}

void check_zlib(ByteView input, const StopTest& stop) {
  const Result<Bytes> stream = codecs::zlib_compress(input, stop);
  if (!stream) return;
  expect(stream->size() >= 6 && (*stream)[0] == 0x78 && (*stream)[1] == 0x9C, "zlib header");
  // Skips the two header bytes but keeps the four of the checksum, so inflate_raw must find the
  // end of its data by itself. The size check above leaves room for both.
  const ByteView body = ByteView(*stream).subspan(2);
  const Result<codecs::Inflated> inflated = codecs::inflate_raw(body, input.size(), stop);
  // Running out of time proves nothing about the data; any other error goes on to fail the next
  // check.
  if (!inflated && inflated.error().message == "deadline") return;
  expect(inflated && std::ranges::equal(inflated->bytes, input), "deflate");
  expect(inflated->consumed + 4 == body.size(), "deflate length");
  expect(load_be<std::uint32_t>(&body[inflated->consumed]) == codecs::adler32_update(input), "Adler-32");
}

void check_lzw(ByteView input, const StopTest& stop) {
  const Result<Bytes> coded = codecs::encode_tiff_lzw(input, stop);
  if (!coded) return;
  codecs::LzwDecoderState state;
  // The spare byte lets a decoder that writes too much show up in `written`.
  Bytes decoded(input.size() + 1);
  const codecs::LzwResult result = codecs::lzw_decode(state, *coded, decoded);
  expect(result.status == codecs::LzwStatus::end_of_data, "LZW end code");
  expect(result.consumed == coded->size() && result.written == input.size(), "LZW lengths");
  expect(std::ranges::equal(ByteView(decoded).first(input.size()), input), "LZW");
}

void check_fax(ByteView input, std::uint64_t columns, const StopTest& stop) {
  using codecs::FaxCoding;
  using codecs::FaxEncoding;
  constexpr std::pair<FaxEncoding, codecs::FaxParameters> codings[] = {
      {FaxEncoding::bare_runs, {}},
      {FaxEncoding::modified_huffman, {.coding = FaxCoding::modified_huffman}},
      {FaxEncoding::group3, {.coding = FaxCoding::group3_1d}},
      {FaxEncoding::group4, {.coding = FaxCoding::group4}},
  };
  const std::uint64_t row_length = (columns + 7) / 8;
  // Keeps whole rows only: with rows of 3 bytes, 10 bytes of input become 9.
  Bytes rows(input.begin(), input.end() - input.size() % row_length);
  // Keeps the bits of a row's last byte that hold pixels. For 10 columns a row has 2 bytes and 6
  // unused bits, which gives 0xC0. The others are cleared because the comparison below is of whole
  // bytes.
  const auto spare = static_cast<std::uint8_t>(0xFF << (row_length * 8 - columns));
  for (std::size_t end = row_length; end <= rows.size(); end += row_length) rows[end - 1] &= spare;
  for (const auto& [encoding, parameters] : codings) {
    const Result<Bytes> coded = codecs::ccitt_encode(rows, columns, encoding, byte_limit, stop);
    if (!coded) continue;
    const Result<Bytes> decoded =
        codecs::ccitt_fax_decode(*coded, parameters, columns, rows.size(), byte_limit, stop);
    if (!decoded && decoded.error().message == "deadline") return;
    expect(decoded && *decoded == rows, "fax");
  }
}

}  // namespace

void fuzz_one(ByteView input, const StopTest& stop) {
  const std::uint8_t options = take_byte(input);
  check_zlib(input, stop);
  check_lzw(input, stop);
  // Options below 128 give 1 to 128 columns, the others 2945 to 5866. The width is never 0, which
  // check_fax needs because it divides by the row length.
  check_fax(input, 1 + options * (options >= 128 ? 23 : 1), stop);
}

}  // namespace vexa::fuzz
