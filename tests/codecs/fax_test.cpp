/*
 * Tests the fax decoder and encoder against libtiff in both directions, over pictures with awkward
 * widths and run lengths. The decoder must turn libtiff's strips back into the same rows, and the
 * encoder must produce libtiff's bytes exactly. Short hand-made bit strings then cover row
 * alignment, end codes and each kind of damage, and long inputs show that decoding can be stopped.
 */
#include "codecs/fax/decoder.h"
#include "codecs/fax/encoder.h"
#include "codecs/fixtures.h"
#include "codecs/libtiff.h"
#include "support/host.h"
#include "support/results.h"

namespace vexa::codecs {
namespace {

using namespace test;

// Rows are packed with the leftmost pixel in the highest bit, and a set bit is black. Each row
// starts on a new byte, and the spare bits at its end are zero when drawn below.
struct Bilevel {
  std::uint32_t columns;
  Bytes rows;
};

template <typename IsBlack>
Bilevel drawn(std::uint32_t columns, std::size_t height, IsBlack is_black) {
  const std::size_t stride = (columns + 7) / 8;
  Bytes rows(stride * height);
  for (std::size_t y = 0; y < height; ++y) {
    // Pixel 10, for example, goes to byte 1 of its row and is shifted left by 7 - 2 = 5.
    for (std::size_t x = 0; x < columns; ++x) rows[y * stride + x / 8] |= is_black(x, y) << (7 - x % 8);
  }
  return {columns, rows};
}

std::vector<Bilevel> pictures() {
  std::mt19937 random(1);
  std::vector<Bilevel> all;
  for (const std::uint32_t columns : {1, 2, 8, 13, 64, 65, 333}) {
    // Black grows more likely with each row, from never in row 0 to 39 in 40 in the last, which
    // gives both long and short runs.
    all.push_back(drawn(columns, 40, [&](std::size_t, std::size_t y) { return random() % 40 < y; }));
  }
  // Runs of 65 * n use every code of both colours, and two make-up codes above 2560.
  all.push_back(
      drawn(5400, 166, [](std::size_t x, std::size_t y) { return (x < y / 2 * 65) == (y % 2 == 0); }));
  return all;
}

Result<Bytes> decoded(ByteView data, const FaxParameters& parameters, const Bilevel& like) {
  // The picture's size serves both as the output wanted and as the limit on it.
  return ccitt_fax_decode(data, parameters, like.columns, like.rows.size(), like.rows.size());
}

TEST(FaxDecoder, ReadsWhatLibtiffWrites) {
  struct Case {
    int compression;
    std::uint32_t options;
    FaxParameters parameters;
  };
  using enum FaxCoding;
  // Several settings read the same kind of strip, since a caller may describe it loosely. Plain
  // group 3 data, for one, is read both by name and with default parameters, which do not announce
  // its end-of-line codes.
  const Case cases[] = {
      {COMPRESSION_CCITTRLE, 0, {modified_huffman}},
      {COMPRESSION_CCITTRLE, 0, {.encoded_byte_align = true}},
      {COMPRESSION_CCITTFAX3, 0, {group3_1d}},
      {COMPRESSION_CCITTFAX3, 0, {}},
      {COMPRESSION_CCITTFAX3, GROUP3OPT_FILLBITS, {.end_of_line = true, .encoded_byte_align = true}},
      {COMPRESSION_CCITTFAX3, GROUP3OPT_FILLBITS, {.encoded_byte_align = true}},
      {COMPRESSION_CCITTFAX3, GROUP3OPT_2DENCODING, {group3_2d}},
      {COMPRESSION_CCITTFAX3, GROUP3OPT_2DENCODING, {.k = 2, .end_of_line = true}},
      {COMPRESSION_CCITTFAX3,
       GROUP3OPT_2DENCODING | GROUP3OPT_FILLBITS,
       {.k = 2, .encoded_byte_align = true}},
      {COMPRESSION_CCITTFAX4, 0, {group4}},
      {COMPRESSION_CCITTFAX4, 0, {.k = -1}},
  };
  const ScratchDirectory scratch;
  for (const Bilevel& picture : pictures()) {
    for (const Case& test : cases) {
      const Bytes data = strip_by_libtiff(scratch.path("fax.tif"), picture.rows, picture.columns,
                                          test.compression, test.options);
      EXPECT_TRUE(decoded(data, test.parameters, picture) == picture.rows)
          << picture.columns << " case " << &test - cases;
    }
  }
}

TEST(FaxEncoder, WritesWhatLibtiffWrites) {
  const std::pair<FaxEncoding, int> encodings[] = {{FaxEncoding::modified_huffman, COMPRESSION_CCITTRLE},
                                                   {FaxEncoding::group3, COMPRESSION_CCITTFAX3},
                                                   {FaxEncoding::group4, COMPRESSION_CCITTFAX4}};
  const ScratchDirectory scratch;
  for (const auto& [columns, rows] : pictures()) {
    for (const auto& [encoding, compression] : encodings) {
      const Bytes expected = strip_by_libtiff(scratch.path("fax.tif"), rows, columns, compression);
      // The limit is exactly the size needed, and one byte less must fail below rather than give a
      // cut result.
      EXPECT_TRUE(ccitt_encode(rows, columns, encoding, expected.size()) == expected)
          << columns << " " << compression;
      EXPECT_FALSE(ccitt_encode(rows, columns, encoding, expected.size() - 1));
    }
    EXPECT_TRUE(decoded(must(ccitt_encode(rows, columns, FaxEncoding::bare_runs, unlimited)), {},
                        {columns, rows}) == rows);
  }
  // Only the top two bits of 0x15 are pixels, and both are white. The row is one white run of two,
  // code 0111, filled up to 70.
  EXPECT_EQ(must(ccitt_encode(Bytes{0x15}, 2, FaxEncoding::bare_runs, 1)),
            Bytes{0x70});  // Spare bits do not count.
}

TEST(FaxDecoder, EndlessFillCanBeStopped) {
  Bytes data(1 << 20);
  // The last set bit of 01 ends the long run of zeros as an end-of-line code, and 0111 is a white
  // run of two. Fill of this length is valid, so only the stop can cut it short.
  append(data, from_hex("01 70"));
  EXPECT_EQ(must(ccitt_fax_decode(data, {}, 2, 1, 1)), Bytes{0});
  EXPECT_EQ(error_of(ccitt_fax_decode(data, {}, 2, 1, 1, always_stop())), "stopped");
}

TEST(FaxDecoder, AlignsRowsAndRefusesDamage) {
  struct Case {
    std::string_view hex;
    FaxParameters parameters;
    std::string_view error;
  };
  // Rows are two pixels wide. 88 starts with 1000, a white run of three. In group 4, 60 starts
  // with 011, which puts the change one pixel past the row's end at 3, and 04 starts with 0000010,
  // which puts it three before that end, at -1. 26 A1 BF holds a horizontal pair of two empty
  // runs, which would make no progress.
  const Case cases[] = {
      {"00 01 70 01 70", {.end_of_line = true, .encoded_byte_align = true}, "(no error)"},
      {"80 80", {.k = -1, .encoded_byte_align = true}, "(no error)"},
      {"77", {.end_of_line = true}, "missing fax end-of-line code"},
      {"70", {}, "truncated fax data"},
      {"88", {}, "fax run exceeds its row"},
      {"1C 37 FF", {}, "empty fax run"},
      {"26 A1 BF", {.k = -1}, "empty fax run"},
      {"60", {.k = -1}, "fax run exceeds its row"},
      {"04", {.k = -1}, "fax run exceeds its row"},
      {"02 FF", {.k = -1}, "invalid or truncated fax code"},
  };
  for (const Case& test : cases)
    EXPECT_EQ(error_of(decoded(from_hex(test.hex), test.parameters, {2, {0, 0}})), test.error) << test.hex;

  const Bytes white(1 << 14, 0xFF);
  // Refused are a width of zero, an output of 3 bytes that is not whole rows of 2, and an output
  // of 10 bytes above the limit of 9.
  EXPECT_FALSE(ccitt_fax_decode(white, {.k = -1}, 0, 0, 9));
  EXPECT_FALSE(ccitt_fax_decode(white, {.k = -1}, 9, 3, 9));
  EXPECT_FALSE(ccitt_fax_decode(white, {.k = -1}, 9, 10, 9));
  // In group 4 a single 1 repeats the row above, so these 2^14 bytes hold exactly the 2^17 rows
  // asked for, and nothing but the stop can fail.
  EXPECT_EQ(error_of(ccitt_fax_decode(white, {.k = -1}, 8, 1 << 17, unlimited, always_stop())), "stopped");
  // Two 1 bits give the two rows, then two end-of-line codes close the region. With padding that
  // is four bytes, so the FF stays unread. The next input lacks the second end code.
  EXPECT_EQ(must(mmr_decode_region(from_hex("C0 04 00 40 FF"), 8, 2, 2)).consumed, 4U);
  EXPECT_FALSE(mmr_decode_region(from_hex("C0 04 00 00 FF"), 8, 2, 2));

  const Bilevel picture = pictures()[5];
  for_each_damaged(must(ccitt_encode(picture.rows, picture.columns, FaxEncoding::group4, unlimited)), 1000,
                   [&](const Bytes& data) {
                     // Each damaged stream is read by all three schemes. It may fail or decode to
                     // something else, but a result must have the full size.
                     for (const int k : {-1, 0, 1})
                       EXPECT_EQ(decoded(data, {.k = k}, picture).value_or(picture.rows).size(),
                                 picture.rows.size());
                   });
}

}  // namespace
}  // namespace vexa::codecs
