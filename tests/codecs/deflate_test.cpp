/*
 * Checks the compressors, the inflater and the search for the final deflate block against zlib as
 * an independent judge. Compressed output must be readable by zlib and nearly as small as its own,
 * and zlib's streams must be readable in return. Raw deflate data is cut out of a zlib stream by
 * dropping two header bytes and, where the end matters, four checksum bytes. Hand-written streams
 * cover damage and block layouts that a compressor would seldom produce.
 */
#include "codecs/deflate.h"

#define ZLIB_CONST
#include <zlib.h>

#include <set>

#include "codecs/best_deflate.h"
#include "codecs/deflate/code_lengths.h"
#include "codecs/deflate/final_block.h"
#include "codecs/fixtures.h"
#include "codecs/inflate.h"
#include "support/results.h"

namespace vexa::codecs {
namespace {

using namespace test;

Bytes uncompressed_by_zlib(ByteView stream, std::size_t size) {
  // The spare byte lets a stream that yields one byte too many show up as a wrong length, and
  // keeps the buffer from being empty when nothing is expected.
  Bytes output(size + 1);
  uLongf length = output.size();
  uLong used = stream.size();
  EXPECT_EQ(uncompress2(output.data(), &length, stream.data(), &used), Z_OK);
  // Bytes left over after the checksum would also be an error.
  EXPECT_EQ(used, stream.size());
  output.resize(length);
  return output;
}

Bytes compressed_by_zlib(ByteView input, int level = Z_DEFAULT_COMPRESSION) {
  // compressBound covers the worst case for a single call, so the output cannot run out of room.
  uLongf length = compressBound(input.size());
  Bytes output(length);
  compress2(output.data(), &length, input.data(), input.size(), level);
  output.resize(length);
  return output;
}

TEST(Deflate, ZlibReadsItBackAndDoesNoBetter) {
  Bytes far_repeats;
  for (const std::size_t period : {32'505, 32'506, 32'507, 4096}) {
    // Writing each block twice puts the repeat exactly one period back, close to the 32,768 bytes
    // that a deflate distance can span.
    for (int copy = 0; copy < 2; ++copy) append(far_repeats, noise(period, 256, period));
  }
  const Bytes inputs[] = {{},
                          {7},
                          {7, 7, 7},
                          Bytes(1000, 'a'),
                          Bytes(700'000),
                          noise(65'535),
                          noise(140'000),
                          noise(200'000, 4),
                          far_repeats,
                          sample_picture(300, 200).pixels};
  for (const Bytes& input : inputs) {
    const Bytes stream = must(zlib_compress(input));
    EXPECT_TRUE(uncompressed_by_zlib(stream, input.size()) == input) << input.size();
    // One percent of slack, rounded down: a 1000-byte result from zlib allows 1010, but one below
    // 100 bytes allows nothing extra.
    EXPECT_LE(stream.size(), compressed_by_zlib(input).size() * 101 / 100) << input.size();

    Bytes stored;
    append_zlib_stored(stored, input);
    EXPECT_TRUE(uncompressed_by_zlib(stored, input.size()) == input) << input.size();
    EXPECT_EQ(stored.size(), zlib_stored_size(input.size()));
  }
  // The header, a fixed final block holding only its end code, and the Adler-32 of no data, which
  // is 1.
  EXPECT_EQ(must(zlib_compress({})), from_hex("78 9C 03 00 00 00 00 01"));
  EXPECT_EQ(error_of(zlib_compress(Bytes(100'000), always_stop())), "stopped");
}

// Stored, fixed and dynamic final blocks are each joined to what follows. Only the bytes near a seam compress
// worse than they would in one piece.
TEST(BestDeflate, SlicesMakeOneStreamThatZlibReadsBack) {
  // The sizes fall on and just past slice borders, so the last slice may be full or hold as little
  // as one byte.
  constexpr std::size_t slice = zlib_best_slice_size;
  const Bytes inputs[] = {{},
                          {7},
                          Bytes(slice),
                          Bytes(slice + 1, 'a'),
                          noise(slice + 9),
                          noise(2 * slice + 3, 3),
                          sample_picture(700, 600).pixels};
  for (const Bytes& input : inputs) {
    const Bytes stream = must(zlib_compress_best(input, {}));
    // The second header byte carries the level hint, here the one for best compression.
    EXPECT_EQ(Bytes(stream.begin(), stream.begin() + 2), from_hex("78 DA"));
    EXPECT_TRUE(uncompressed_by_zlib(stream, input.size()) == input) << input.size();
    // The 64 bytes keep the bound meaningful for short streams, where one percent rounds to
    // nothing: 50 bytes from zlib allow 114.
    EXPECT_LE(stream.size(), compressed_by_zlib(input, Z_BEST_COMPRESSION).size() * 101 / 100 + 64)
        << input.size();
  }
}

TEST(BestDeflate, TestsItsStopOnceASlice) {
  const Bytes input = noise(3 * zlib_best_slice_size);
  for (const int polls : {0, 1, 2}) {
    EXPECT_EQ(error_of(zlib_compress_best(input, stop_after(polls))), "stopped") << polls;
  }
  // Three slices cost three polls, so a stop that would come with the fourth is never reached.
  EXPECT_OK(zlib_compress_best(input, stop_after(3)));
}

// Where zlib's inflater, stopping at each block, says that the final block begins and ends.
deflate::FinalBlock final_block_by_zlib(ByteView data) {
  z_stream stream{};
  // Negative window bits select raw deflate, with no header or checksum expected.
  EXPECT_EQ(inflateInit2(&stream, -MAX_WBITS), Z_OK);
  stream.next_in = data.data();
  stream.avail_in = static_cast<uInt>(data.size());
  Bytes output(1 << 16);
  deflate::FinalBlock found;
  std::uint64_t boundary = 0;
  for (;;) {
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(output.size());
    const int outcome = inflate(&stream, Z_BLOCK);
    // Z_BUF_ERROR only says that a call moved no bytes in or out, which zlib does not treat as
    // fatal.
    EXPECT_TRUE(outcome == Z_OK || outcome == Z_BUF_ERROR);
    if (outcome != Z_OK && outcome != Z_BUF_ERROR) break;
    // Without the 128 flag the call did not stop at the end of a block, for instance because the
    // output buffer filled up. The buffer is then reused, as its contents do not matter. Only at a
    // block's end is the count of unused bits below sure to be less than eight.
    if ((stream.data_type & 128) == 0) continue;
    // zlib counts whole bytes, so the bits it has taken but not used are subtracted. For 03 00 it
    // has taken two bytes and left six bits: 16 - 6 = 10.
    const std::uint64_t position = 8 * std::uint64_t{stream.total_in} - (stream.data_type & 63);
    // The 64 flag marks the last block, whose start is the end of the block before it, or zero if
    // there is none.
    if ((stream.data_type & 64) != 0) {
      found = {boundary, position};
      break;
    }
    boundary = position;
  }
  inflateEnd(&stream);
  return found;
}

// A slice whose final block ends on any of a byte's eight bits, the last one included, joins the next: the
// empty stored block's header may fit in the padding, straddle two bytes or start a byte of its own.
TEST(BestDeflate, JoinsASliceThatEndsOnAnyBit) {
  constexpr std::size_t slice = zlib_best_slice_size;
  std::set<std::uint64_t> ends;
  for (unsigned seed = 1; seed < 64 && ends.size() < 8; ++seed) {
    Bytes input(slice - seed);
    // The first slice ends in as many noise bytes as the seed says, which varies the bit its block
    // ends on. Ten more bytes make a second slice to join.
    append(input, noise(seed + 10, 256, seed));
    const Bytes first = must(zlib_compress_best(ByteView(input).first(slice), {}));
    // The first slice is compressed alone to learn its end bit, without the two header and four
    // checksum bytes.
    ends.insert(final_block_by_zlib(ByteView(first).subspan(2, first.size() - 6)).end % 8);
    EXPECT_TRUE(uncompressed_by_zlib(must(zlib_compress_best(input, {})), input.size()) == input) << seed;
  }
  // Without this check the loop could run out of seeds and leave some bit positions untested.
  EXPECT_EQ(ends.size(), 8U);
}

// Stored, fixed and dynamic blocks, one or many, in streams of zlib's and of libdeflate's.
TEST(FinalBlock, IsWhereZlibFindsIt) {
  std::vector<Bytes> streams;
  for (const Bytes& input :
       {Bytes{}, Bytes{7}, noise(100'000), noise(300'000, 5), sample_picture(300, 200).pixels}) {
    // Level 0 makes stored blocks, while 1 and 9 use zlib's fastest and most thorough searches.
    for (const int level : {0, 1, 9}) streams.push_back(compressed_by_zlib(input, level));
    streams.push_back(must(zlib_compress_best(input, {})));
  }
  // In order: an empty fixed block, a stored block, a stored block before a fixed one, and an
  // empty stored block between two others.
  for (const std::string_view hex : {"03 00", "01 02 00 FD FF 61 62", "00 01 00 FE FF 61 4B 04 00",
                                     "00 01 00 FE FF 61 00 00 00 FF FF 03 00"}) {
    // The four zero bytes stand where the checksum goes. They are cut off again below, so they
    // need not match the data.
    streams.push_back(from_hex(fmt::format("78 9C {} 00 00 00 00", hex)));
  }
  for (const Bytes& stream : streams) {
    const ByteView body = ByteView(stream).subspan(2, stream.size() - 6);
    const deflate::FinalBlock expected = final_block_by_zlib(body);
    const deflate::FinalBlock found = must(deflate::find_final_block(body));
    EXPECT_EQ(found.start, expected.start) << stream.size();
    EXPECT_EQ(found.end, expected.end) << stream.size();
    // The last block must end within the last byte of the body, with only padding after it.
    EXPECT_EQ(ceil_div(found.end, 8), body.size());
  }
}

TEST(FinalBlock, NamesTheDamage) {
  // In FD 00 00 the first three bits announce a final dynamic block and the next five are all
  // ones, which asks for 257 + 31 = 288 literal codes where deflate allows 286.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", "unexpected end of file"},
      {"00 01 00 FE FF 61", "unexpected end of file"},
      {"01 05 00 00 00", "corrupt deflate block length"},
      {"07", "invalid deflate block type"},
      {"FD 00 00", "invalid deflate literal code count"},
      {"05 E0 93 24 49 92 24 49 92 00", "invalid deflate Huffman tree"},
  };
  for (const auto& [hex, message] : cases) {
    EXPECT_EQ(error_of(deflate::find_final_block(from_hex(hex))), message) << hex;
  }
  // Damage may or may not be noticed, so the result is dropped. The search only has to return.
  for_each_damaged(must(zlib_compress_best(sample_picture(40, 30).pixels, {})), 300,
                   [](const Bytes& damaged) { (void)deflate::find_final_block(damaged); });
}

TEST(Deflate, FoldsOverlongCodesIntoACompleteCode) {
  // Fibonacci frequencies give the deepest Huffman tree: 19 symbols would need codes of up to 18
  // bits, beyond both limits.
  std::vector<std::uint32_t> fibonacci = {1, 1};
  while (fibonacci.size() < 19) fibonacci.push_back(fibonacci.back() + fibonacci[fibonacci.size() - 2]);
  for (const unsigned limit : {7U, 15U}) {
    std::uint32_t space = 0;
    unsigned previous = limit;
    // Starting from the limit, the lengths may only fall as the frequencies rise. A code of length
    // n fills 2^(limit - n) of the 2^limit slots, so a sum of exactly 2^limit means that no slot
    // is wasted or used twice.
    for (const deflate::Code code : deflate::build_limited_code_lengths(fibonacci, limit)) {
      ASSERT_LE(code.length, previous);
      space += 1U << (limit - code.length);
      previous = code.length;
    }
    EXPECT_EQ(space, 1U << limit);
  }
}

TEST(Inflate, StopsAtTheStreamsEndAndAtTheLimit) {
  for (const std::size_t size : {1, 65'536, 700'000}) {
    const Bytes input = noise(size, 16);
    const Bytes stream = compressed_by_zlib(input);
    const ByteView body = ByteView(stream).subspan(2);
    // The expected size is only a hint: zero, too small, exact or absurdly large, it must not
    // change the result.
    for (const std::uint64_t expected_size : {std::uint64_t{0}, size / 2, size, unlimited}) {
      const Inflated inflated = must(inflate_raw(body, size, {}, expected_size));
      EXPECT_TRUE(inflated.bytes == input);
      // Even an unlimited hint must not reserve more than the limit permits.
      EXPECT_LE(inflated.bytes.capacity(), size);
      // The body still ends in the four checksum bytes, which the inflater must leave unread.
      EXPECT_EQ(inflated.consumed, body.size() - 4);
      EXPECT_EQ(error_of(inflate_raw(body, size - 1, {}, expected_size)), inflate_limit_message);
    }
    EXPECT_EQ(must(raw_deflate_length(body)), body.size() - 4);
  }
}

TEST(Inflate, NamesTheDamage) {
  // 03 02 00 opens with a match of length 3 at distance 1 before any byte has been written, so the
  // distance points in front of the output.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", "unexpected end of file"},
      {"01 05 00 FA FF 61", "unexpected end of file"},
      {"01 05 00 00 00", "corrupt deflate block length"},
      {"07", "invalid deflate block type"},
      {"00 01 00 FE FF 61 07", "invalid deflate block type"},
      {"03 02 00", "invalid deflate distance"},
      {"FD 00 00", "invalid deflate literal code count"},
      {"01 00 00 FF FF", "(no error)"},
  };
  for (const auto& [hex, message] : cases) {
    EXPECT_EQ(error_of(inflate_raw(from_hex(hex), 100)), message) << hex;
    // Measuring a stream without keeping its output must find the same faults as inflating it.
    EXPECT_EQ(error_of(raw_deflate_length(from_hex(hex))), message) << hex;
  }
}

TEST(Inflate, ABombCanBeStopped) {
  // A mebibyte of zeros shrinks to about a thousandth, so a stop must be tested by work done and
  // not just by input read.
  const Bytes bomb = compressed_by_zlib(Bytes(1 << 20));
  EXPECT_EQ(error_of(raw_deflate_length(ByteView(bomb).subspan(2), always_stop())), "stopped");
  EXPECT_EQ(error_of(inflate_raw(ByteView(bomb).subspan(2), unlimited, always_stop())), "stopped");
}

}  // namespace
}  // namespace vexa::codecs
