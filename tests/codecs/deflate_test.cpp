#include "codecs/deflate.h"

#include <zlib.h>

#include "codecs/deflate/code_lengths.h"
#include "codecs/fixtures.h"
#include "codecs/inflate.h"
#include "support/results.h"

namespace vexa::codecs {
namespace {

using namespace test;

Bytes uncompressed_by_zlib(ByteView stream, std::size_t size) {
  Bytes output(size + 1);
  uLongf length = output.size();
  uLong used = stream.size();
  EXPECT_EQ(uncompress2(output.data(), &length, stream.data(), &used), Z_OK);
  EXPECT_EQ(used, stream.size());
  output.resize(length);
  return output;
}

Bytes compressed_by_zlib(ByteView input) {
  uLongf length = compressBound(input.size());
  Bytes output(length);
  compress(output.data(), &length, input.data(), input.size());
  output.resize(length);
  return output;
}

TEST(Deflate, ZlibReadsItBackAndDoesNoBetter) {
  Bytes far_repeats;
  for (const std::size_t period : {32'505, 32'506, 32'507, 4096}) {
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
    EXPECT_LE(stream.size(), compressed_by_zlib(input).size() * 101 / 100) << input.size();

    Bytes stored;
    append_zlib_stored(stored, input);
    EXPECT_TRUE(uncompressed_by_zlib(stored, input.size()) == input) << input.size();
    EXPECT_EQ(stored.size(), zlib_stored_size(input.size()));
  }
  EXPECT_EQ(must(zlib_compress({})), from_hex("78 9C 03 00 00 00 00 01"));
  EXPECT_EQ(error_of(zlib_compress(Bytes(100'000), always_stop())), "stopped");
}

TEST(Deflate, FoldsOverlongCodesIntoACompleteCode) {
  std::vector<std::uint32_t> fibonacci = {1, 1};
  while (fibonacci.size() < 19) fibonacci.push_back(fibonacci.back() + fibonacci[fibonacci.size() - 2]);
  for (const unsigned limit : {7U, 15U}) {
    std::uint32_t space = 0;
    unsigned previous = limit;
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
    for (const std::uint64_t expected_size : {std::uint64_t{0}, size / 2, size, unlimited}) {
      const Inflated inflated = must(inflate_raw(body, size, {}, expected_size));
      EXPECT_TRUE(inflated.bytes == input);
      EXPECT_LE(inflated.bytes.capacity(), size);
      EXPECT_EQ(inflated.consumed, body.size() - 4);
      EXPECT_EQ(error_of(inflate_raw(body, size - 1, {}, expected_size)), inflate_limit_message);
    }
    EXPECT_EQ(must(raw_deflate_length(body)), body.size() - 4);
  }
}

TEST(Inflate, NamesTheDamage) {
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
    EXPECT_EQ(error_of(raw_deflate_length(from_hex(hex))), message) << hex;
  }
}

TEST(Inflate, ABombCanBeStopped) {
  const Bytes bomb = compressed_by_zlib(Bytes(1 << 20));
  EXPECT_EQ(error_of(raw_deflate_length(ByteView(bomb).subspan(2), always_stop())), "stopped");
  EXPECT_EQ(error_of(inflate_raw(ByteView(bomb).subspan(2), unlimited, always_stop())), "stopped");
}

}  // namespace
}  // namespace vexa::codecs
