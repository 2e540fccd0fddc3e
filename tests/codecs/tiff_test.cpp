/*
 * Compares the TIFF writer and its LZW coder with libtiff in both directions, and with short
 * strips worked out by hand. strip_of cuts the raw strip out of an encoded file, and its
 * uncompressed form is the reference for every compression that libtiff reads back. The decoder is
 * driven through decode_in_pieces, which keeps one state over many small calls. Streams that
 * libtiff is not asked to write, such as those without early change, are built bit by bit.
 */
#include <bit>

#include "codecs/fax/encoder.h"
#include "codecs/fixtures.h"
#include "codecs/libtiff.h"
#include "codecs/lzw.h"
#include "codecs/tiff_writer.h"
#include "support/host.h"
#include "support/results.h"

namespace vexa::codecs {
namespace {

using namespace test;

// The strip must directly follow the 8-byte file header. Its length comes from libtiff, not from
// the writer under test, and the bytes are copied because the file is a local.
Bytes strip_of(const Picture& picture, const TiffOptions& options) {
  const Bytes file = must(encode_tiff(picture.view(), options));
  const ScratchDirectory scratch;
  return to_bytes(
      ByteView(file).subspan(8, TIFFRawStripSize(open_tiff(scratch.add("a.tif", file)).get(), 0)));
}

TEST(TiffWriter, LibtiffReadsBackEveryColourAndCompression) {
  using enum TiffColor;
  const Picture picture = sample_picture(203, 90);
  const ScratchDirectory scratch;
  for (const auto& [color, photometric] : {std::pair{rgb, 2}, {rgba, 2}, {cmyk, 5}, {gray, 1}, {mono, 1}}) {
    const Bytes expected = strip_of(picture, {color});
    for (const std::string_view name : {"none", "packbits", "lzw", "deflate", "jpeg", "ccittrle", "ccittt4",
                                        "ccittt6", "ccittfax3", "ccittfax4"}) {
      SCOPED_TRACE(fmt::format("{} in colour {}", name, static_cast<int>(color)));
      const TiffOptions options{color, {150.5, 100'000}, tiff_compression_named(name).value()};
      const bool lossy = name == "jpeg";
      const Result<Bytes> bytes = encode_tiff(picture.view(), options);
      // JPEG takes only rgb and gray, the CCITT codings take only mono, and the others take every
      // colour.
      ASSERT_EQ(bytes.has_value(),
                lossy ? color == rgb || color == gray : color == mono || !name.starts_with("ccitt"));
      if (!bytes) continue;
      EXPECT_FALSE(encode_tiff(picture.view(), options, bytes->size() - 1));

      const TiffFile file = open_tiff(scratch.add("a.tif", *bytes));
      ASSERT_TRUE(file);
      // TIFFGetField writes through untyped pointers, so these must have the exact types of the
      // tags: 16 bits for the photometric and float for the resolutions.
      std::uint16_t declared = 0;
      std::array<float, 2> resolution{};
      TIFFGetField(file.get(), TIFFTAG_PHOTOMETRIC, &declared);
      TIFFGetField(file.get(), TIFFTAG_XRESOLUTION, &resolution[0]);
      TIFFGetField(file.get(), TIFFTAG_YRESOLUTION, &resolution[1]);
      EXPECT_EQ(declared, lossy && color == rgb ? PHOTOMETRIC_YCBCR : photometric);
      EXPECT_THAT(resolution, testing::ElementsAre(150.5, testing::FloatEq(100'000)));

      // JPEG in rgb is stored as YCbCr. This must be set before reading, or the samples would come
      // back unconverted and could not be compared with the rgb strip.
      if (lossy) TIFFSetField(file.get(), TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
      const Bytes samples = samples_by_libtiff(file.get());
      ASSERT_EQ(samples.size(), expected.size());
      double error = 0;
      for (std::size_t i = 0; i < samples.size(); ++i) error += std::abs(samples[i] - expected[i]);
      // The mean difference for a sample may reach 6 with JPEG, and must be zero with the rest.
      EXPECT_LE(error / samples.size(), lossy ? 6 : 0);
    }
  }
  EXPECT_EQ(tiff_compression_named("LZW"), std::nullopt);
}

TEST(TiffWriter, ConvertsPixelsToSamples) {
  const Picture picture{4, 1, from_hex("FF4000 80 808080 FF 7F7F7F 00 000000 FF")};
  // Rgb drops alpha without blending, so FF4000 at alpha 80 stays as it is.
  EXPECT_EQ(strip_of(picture, {TiffColor::rgb}), from_hex("FF4000 808080 7F7F7F 000000"));
  // Here colours are multiplied by alpha: 64 * 128 / 255 is 32, or 20 in hexadecimal.
  EXPECT_EQ(strip_of(picture, {TiffColor::rgba}), from_hex("80200080 808080FF 00000000 000000FF"));
  // Black is 255 less the largest channel and is taken out of the other inks, so 808080 becomes 7F
  // of black alone.
  EXPECT_EQ(strip_of(picture, {TiffColor::cmyk}), from_hex("00BFFF00 0000007F 00000080 000000FF"));
  EXPECT_EQ(strip_of(picture, {TiffColor::gray}), from_hex("72 80 7F 00"));
  EXPECT_EQ(strip_of(picture, {TiffColor::mono}), from_hex("40"));
  // The rows are 1010, 0101, 1010 and 0001: 7 white pixels of 16, close to 110 / 255. Without
  // dithering, 110 would be below the threshold and all black.
  EXPECT_EQ(strip_of({4, 4, Bytes(64, 110)}, {.color = TiffColor::mono, .dither = true}),
            from_hex("A0 50 A0 10"));
  // A PackBits run holds at most 128 bytes. 81 repeats the next byte 257 - 129 = 128 times and B9
  // repeats it 257 - 185 = 72 times, which makes 200.
  EXPECT_EQ(strip_of({200, 1, Bytes(800, 9)}, {TiffColor::gray, {}, TiffCompression::packbits}),
            from_hex("81 09 B9 09"));
  EXPECT_EQ(must(encode_tiff({3, 2, Bytes(24)}, {TiffColor::gray})).size(), 192U);
}

TEST(TiffWriter, ItAndItsCodersCanBeStopped) {
  const Picture picture = sample_picture(300, 300);
  for (const TiffCompression compression : {TiffCompression::none, TiffCompression::jpeg}) {
    EXPECT_EQ(error_of(encode_tiff(picture.view(), {.compression = compression}, unlimited, always_stop())),
              "stopped");
  }
  EXPECT_EQ(error_of(encode_tiff_lzw(picture.pixels, always_stop())), "stopped");
  EXPECT_EQ(error_of(ccitt_encode(picture.pixels, 800, FaxEncoding::group4, unlimited, always_stop())),
            "stopped");
}

struct LzwOutcome {
  Bytes bytes;
  LzwStatus status;
};

// Both the input and the output of a call are at most `piece` bytes long. A full window means
// another call even when no input is left, since the state may still hold output. need_input ends
// the loop only once the input has run out, so a stream cut short is returned with that status.
LzwOutcome decode_in_pieces(ByteView input, std::size_t piece, LzwFormat format = {}) {
  LzwDecoderState state(format);
  Bytes output;
  Bytes window(piece);
  while (true) {
    const LzwResult result = lzw_decode(state, input.first(std::min(piece, input.size())), window);
    input = input.subspan(result.consumed);
    append(output, ByteView(window).first(result.written));
    const bool goes_on =
        result.status == LzwStatus::output_full || (result.status == LzwStatus::need_input && !input.empty());
    if (!goes_on) return {output, result.status};
  }
}

TEST(Lzw, ReadsLibtiffsStripsInPiecesOfAnySize) {
  const ScratchDirectory scratch;
  // The long run of one byte makes codes that refer to the entry still being built. With pieces of
  // one byte, every code is split between calls, as none is shorter than 9 bits.
  for (const Bytes& input : {Bytes{5}, Bytes(100'000, 7), noise(30'000), noise(100'000, 3)}) {
    const Bytes strip = strip_by_libtiff(scratch.path("a.tif"), input, 8, COMPRESSION_LZW);
    for (const std::size_t piece : {1, 7, 1 << 20}) {
      const auto [bytes, status] = decode_in_pieces(strip, piece);
      EXPECT_TRUE(bytes == input && status == LzwStatus::end_of_data) << input.size() << " by " << piece;
    }
  }
}

TEST(Lzw, TheEndCodeHasTheRightWidthWhereverTheInputEnds) {
  // Clear (256) and end (257) in 9 bits each are 18 bits, padded with zeros to three bytes.
  EXPECT_EQ(must(encode_tiff_lzw({})), from_hex("80 40 40"));
  const ScratchDirectory scratch;
  // At about one code to a byte, these sizes lie around the point where the table nears entry 511
  // and codes grow from 9 to 10 bits.
  for (std::size_t size = 250; size < 260; ++size) {
    EXPECT_EQ(must(encode_tiff_lzw(noise(size))),
              strip_by_libtiff(scratch.path("a.tif"), noise(size), 8, COMPRESSION_LZW));
  }
}

TEST(Lzw, WidensLateWithoutEarlyChangeAndGoesOnWithAFullDictionary) {
  const Bytes literals = noise(5000);
  for (const bool lsb_first : {false, true}) {
    Bytes data(8000);
    std::size_t position = 0;
    for (std::size_t i = 0; i <= literals.size(); ++i) {
      const unsigned code = i < literals.size() ? literals[i] : 257;
      // The decoder adds an entry for each code but the first, so 257 + i is its next free entry
      // when code i arrives. Code 254 still has 9 bits (511) and code 255 has 10 (512); early
      // change would widen one code sooner. From i = 3839 the table is full and the width stays at
      // 12.
      const unsigned width = std::min<unsigned>(std::bit_width(257 + i), 12);
      for (unsigned bit = 0; bit < width; ++bit, ++position) {
        data[position / 8] |= lsb_first ? (code >> bit & 1) << position % 8
                                        : (code >> (width - 1 - bit) & 1) << (7 - position % 8);
      }
    }
    const auto [bytes, status] = decode_in_pieces(data, 100, {.early_change = 0, .lsb_first = lsb_first});
    EXPECT_TRUE(bytes == literals && status == LzwStatus::end_of_data);
  }
}

TEST(Lzw, ReportsWhyItStopped) {
  EXPECT_EQ(decode_in_pieces(from_hex("80"), 9).status, LzwStatus::need_input);
  // These nine bits are 258, which no first code can refer to, because the table has no entries of
  // its own yet.
  EXPECT_EQ(decode_in_pieces(from_hex("81 00"), 9).status, LzwStatus::invalid_code);
  // 'A' is followed by 259. Only 258 could come next, as the entry being built, but the output
  // before the error is kept.
  EXPECT_THAT(decode_in_pieces(from_hex("20 C0 C0"), 9),
              testing::FieldsAre(Bytes{'A'}, LzwStatus::invalid_code));

  LzwDecoderState state;
  Bytes exact(1);
  const Bytes data = from_hex("20 C0 40 FF");
  // The window is full after 'A', yet the end code is still read, so the status is not
  // output_full. The FF behind it is left alone, and a second call neither consumes nor writes
  // anything.
  EXPECT_THAT(lzw_decode(state, data, exact), testing::FieldsAre(3, 1, LzwStatus::end_of_data));
  EXPECT_THAT(lzw_decode(state, data, exact), testing::FieldsAre(0, 0, LzwStatus::end_of_data));
}

}  // namespace
}  // namespace vexa::codecs
