/*
 * Holds the JPEG decoder and encoder against libjpeg in both directions: its files must decode to
 * exactly the pixels that it reads itself, and it must read the encoder's files as nearly the
 * original picture. Other inputs are spelled in hexadecimal, partly through tiny_jpeg, whose
 * one-bit codes let entropy data be worked out by hand. Reconstruction of a block, building of a
 * Huffman table, header probing and stream length are called directly, without a full decode.
 */
#include <map>
#include <set>

#include "codecs/jpeg/decoder.h"
#include "codecs/jpeg/encoder.h"
#include "codecs/jpeg/encoder_tables.h"
#include "codecs/jpeg/extent.h"
#include "codecs/jpeg/markers.h"
#include "codecs/jpeg/reconstruction.h"
#include "codecs/libjpeg.h"
#include "support/results.h"

namespace vexa::codecs {
namespace {

using namespace test;

Bytes decoded(ByteView file, ColorTransform transform = ColorTransform::unspecified) {
  return must(decode_jpeg(file, unlimited, transform)).pixels;
}

TEST(JpegDecoder, EqualsLibjpegForEverySamplingSizeAndProcess) {
  // The factors of luminance, then of the first chrominance.
  const std::array<int, 4> samplings[] = {{1, 1, 1, 1}, {2, 1, 1, 1}, {1, 2, 1, 1}, {2, 2, 1, 1},
                                          {4, 1, 1, 1}, {1, 4, 1, 1}, {4, 2, 1, 1}, {2, 4, 1, 1},
                                          {3, 2, 1, 1}, {2, 2, 2, 1}, {1, 1, 2, 2}};
  for (const auto& [width, height] : {std::pair{1, 1}, {4, 3}, {5, 17}, {16, 16}, {67, 45}, {50, 34}}) {
    for (const auto& factors : samplings) {
      for (const int variant : {0, 1, 2, 3}) {
        const Bytes file = write_by_libjpeg(sample_picture(width, height), [&](jpeg_compress_struct& jpeg) {
          // The second chrominance keeps libjpeg's default factors, so the last two samplings give
          // the two chrominance components different sizes.
          for (const int i : {0, 1}) {
            jpeg.comp_info[i].h_samp_factor = factors[2 * i];
            jpeg.comp_info[i].v_samp_factor = factors[2 * i + 1];
          }
          jpeg_set_quality(&jpeg, std::array{75, 100, 90, 12}[variant], FALSE);
          // Odd variants are progressive; variants 2 and 3 have restart intervals of 1 and 2.
          if (variant % 2 == 1) jpeg_simple_progression(&jpeg);
          if (variant >= 2) jpeg.restart_interval = variant - 1;
        });
        ASSERT_TRUE(decoded(file) == read_by_libjpeg(file))
            << width << "x" << height << " " << testing::PrintToString(factors) << " variant " << variant;
        // The length is found from the markers alone, so each of these files also tests it with
        // restarts and several scans.
        ASSERT_EQ(jpeg_stream_length(file), file.size());
      }
    }
  }
}

TEST(JpegDecoder, EqualsLibjpegWhenASequentialFrameHasSeveralScans) {
  // Luminance alone, then both chrominance components interleaved, each with the full band 0 to
  // 63. libjpeg keeps only a pointer to the scans, so they must outlive the call.
  const jpeg_scan_info scans[] = {{1, {0}, 0, 63, 0, 0}, {2, {1, 2}, 0, 63, 0, 0}};
  const Bytes file = write_by_libjpeg(sample_picture(37, 21), [&](jpeg_compress_struct& jpeg) {
    jpeg.scan_info = scans;
    jpeg.num_scans = std::size(scans);
    jpeg.restart_interval = 2;
  });
  EXPECT_TRUE(decoded(file) == read_by_libjpeg(file));
}

TEST(JpegDecoder, EqualsLibjpegInEveryColourSpace) {
  for (const J_COLOR_SPACE space : {JCS_GRAYSCALE, JCS_RGB, JCS_CMYK, JCS_YCCK}) {
    const bool inks = space == JCS_CMYK || space == JCS_YCCK;
    // Four bytes of noise for each pixel serve as RGBA and as CMYK alike.
    const Bytes file = write_by_libjpeg(
        {33, 21, noise(33 * 21 * 4)}, [&](jpeg_compress_struct& jpeg) { jpeg_set_colorspace(&jpeg, space); },
        inks ? JCS_CMYK : JCS_EXT_RGBA);
    EXPECT_TRUE(decoded(file) == read_by_libjpeg(file)) << space;
    // The caller asks for the opposite of what the file says, and the file must win.
    EXPECT_TRUE(decoded(file, space == JCS_YCCK ? ColorTransform::off : ColorTransform::on) == decoded(file))
        << space;
  }
}

TEST(JpegDecoder, WithoutAnAdobeMarkerTheCallerThenJfifThenTheIdentifiersDecide) {
  const auto file = [](bool jfif) {
    return write_by_libjpeg(sample_picture(9, 9), [&](jpeg_compress_struct& jpeg) {
      jpeg_set_colorspace(&jpeg, JCS_RGB);
      jpeg.write_Adobe_marker = FALSE;
      jpeg.write_JFIF_header = jfif;
    });
  };
  // Without JFIF the identifiers of an RGB file decide, which equals turning the transform off for
  // the file with JFIF.
  EXPECT_EQ(decoded(file(false)), decoded(file(true), ColorTransform::off));
  // JFIF implies YCbCr in spite of the identifiers, which equals turning the transform on for the
  // file without it.
  EXPECT_EQ(decoded(file(true)), decoded(file(false), ColorTransform::on));
  // If the two readings gave the same pixels, the comparisons above would prove nothing.
  EXPECT_NE(decoded(file(true)), decoded(file(false)));
}

// A gray image of two blocks, whose tables have the one-bit code 0 for the symbols given.
std::string tiny_jpeg(std::string_view process, std::string_view dc, std::string_view ac) {
  // One code of length 1 and none of the 15 other lengths. Two such tables, each with its class
  // byte and symbol, make up the length 0026: 2 + 2 * 18 = 38.
  const std::string counts = "01" + std::string(30, '0');
  return fmt::format("FFD8 FFDB 0043 00 {} FF{} 000B 08 0008 0010 01 01 11 00 FFC4 0026 00 {} {} 10 {} {}",
                     std::string(128, '1'), process, counts, dc, counts, ac);
}

TEST(JpegDecoder, NamesTheDamage) {
  const std::string base = tiny_jpeg("C0", "00", "00");
  const std::string scan = "FFDA 0008 01 01 00 00 3F 00";
  // A restart interval of one block. 3F is 00 for the block's two codes, then padding with ones.
  const std::string restarting = base + "FFDD 0004 0001" + scan + "3F";
  // A band of coefficient 63 alone, refined from bit 1 to bit 0.
  const std::string refinement = "FFDA 0008 01 01 00 3F 3F 10 00";
  const std::pair<std::string, std::string_view> cases[] = {
      {base + "1234" + scan + "0F", "(no error)"},
      {restarting + "FFFFD0 3F FFD9 FF", "(no error)"},
      {"FFD9", "Invalid JPEG signature"},
      {tiny_jpeg("C9", "00", "00"), "Invalid JPEG dimensions"},
      {"FFD8 FFC0 000B 08 FFFF FFFF 01 01 11 00", "image exceeds memory budget"},
      {"FFD8 FFC2 000B 08 0001 0001 01 01 FF 00", "image exceeds memory budget"},
      {"FFD8 FFC1 000B 0C 0001 0001 01 01 11 00", "Unsupported JPEG frame"},
      {"FFD8 FFC0 000B 08 0001 0001 01 01 10 00", "Invalid JPEG sampling factors"},
      {base, "Missing JPEG scan"},
      {base + "FFFF", "Truncated JPEG segment"},
      {base + "FFFE 0001", "Invalid JPEG segment length"},
      {base + "FFC4 0013 20" + std::string(32, '0'), "Invalid JPEG Huffman table"},
      {base + "FFDB 0043 04" + std::string(128, '1'), "Invalid JPEG quantization table"},
      {base + base, "Multiple JPEG frames"},
      {base + "FFDA 0008 01 02 00 00 3F 00", "Unknown JPEG scan component"},
      {base + "FFDA 0008 01 01 11 00 3F 00", "Invalid JPEG Huffman code"},
      {base + scan + "8000", "Invalid JPEG Huffman code"},
      {base + scan + "80", "Truncated JPEG entropy data"},
      {base + scan + "FF", "Truncated JPEG entropy escape"},
      {base + scan + "FFD9", "Unexpected JPEG marker in entropy data"},
      {restarting + "00 FFD0", "Missing JPEG restart marker"},
      {restarting + "FFD1", "Invalid JPEG restart sequence"},
      {tiny_jpeg("C0", "11", "00") + scan + "00", "Invalid JPEG coefficient size"},
      {tiny_jpeg("C2", "00", "00") + "FFDA 0008 01 01 00 01 40 00", "Invalid JPEG spectral band"},
      {tiny_jpeg("C2", "00", "02") + refinement, "Invalid JPEG refinement coefficient size"},
      {tiny_jpeg("C2", "00", "11") + refinement, "JPEG refinement run exceeds spectral band"},
      {"FFD8" + base.substr(base.find("FFC0")) + scan + "0F", "Missing JPEG quantization table"},
  };
  for (const auto& [hex, message] : cases)
    EXPECT_EQ(error_of(decode_jpeg(from_hex(hex), 10'000)), message) << hex;
}

TEST(JpegDecoder, DamagedFilesFailOrGiveAWholeImage) {
  for (const bool progressive : {false, true}) {
    const Bytes file = write_by_libjpeg(sample_picture(24, 17), [&](jpeg_compress_struct& jpeg) {
      if (progressive) jpeg_simple_progression(&jpeg);
      jpeg.restart_interval = 2;
    });
    for_each_damaged(file, 3000, [](const Bytes& damaged) {
      // Success is allowed, since a changed byte may still give a valid file, but then the image
      // must be complete.
      if (const auto image = decode_jpeg(damaged, 1 << 18)) {
        EXPECT_EQ(image->pixels.size(), 4U * image->header.width * image->header.height);
      }
    });
  }
}

TEST(JpegDecoder, ManyTinyScansCanBeStopped) {
  std::string hex = tiny_jpeg("C2", "00", "00");
  // Each scan refines coefficients 1 to 63 of two blocks with two one-bit codes, so the time goes
  // into the number of scans, not into a long one.
  for (int scan = 0; scan < 1000; ++scan) hex += "FFDA 0008 01 01 00 01 3F 10 3F";
  EXPECT_OK(decode_jpeg(from_hex(hex), unlimited));
  EXPECT_EQ(error_of(decode_jpeg(from_hex(hex), unlimited, ColorTransform::off, always_stop())), "stopped");
}

TEST(JpegDecoder, HugeCoefficientsSaturate) {
  jpeg::QuantTable table;
  table.fill(0xFFFF);
  // Such a value times 0xFFFF does not fit in 32 bits, so it must be limited to the sample range
  // and not wrap round to the other end.
  for (const std::int32_t dc : {INT32_MAX, INT32_MIN}) {
    const jpeg::CoefficientBlock block = {dc};
    // Passing only the first coefficient must give the same samples as passing the whole block, in
    // which the others are zero.
    for (const std::size_t used : {1, 64}) {
      Bytes samples(64, 1);
      jpeg::reconstruct_block(std::span(block).first(used), table, samples.data(), 8);
      EXPECT_EQ(samples, Bytes(64, dc > 0 ? 255 : 0));
    }
  }
}

TEST(JpegHeader, TakesTheLastResolutionAndOrientation) {
  // Unit 2 is dots per centimetre: 0x76 = 118, and 118 * 2.54 rounds to 300 dpi.
  const std::string jfif = "FFE0 000E 4A46494600 0101 02 0076 0076";
  // Big-endian, with orientation 6 and a resolution of 72 / 1 in unit 3, centimetres: 72 * 2.54
  // rounds to 183 dpi.
  const std::string exif =
      "FFE1 003E 457869660000 4D4D002A 00000008 0003 0112 0003 00000001 00060000"
      "011A 0005 00000001 0000002E 0128 0003 00000001 00030000 00000048 00000001";
  const auto probe = [](const std::string& segments) {
    return must(probe_jpeg_header(from_hex("FFD8" + segments + "FFC0 0007 08 0002 0003")));
  };
  EXPECT_THAT(probe(""), testing::FieldsAre(3, 2, 72, 3, std::nullopt));
  EXPECT_THAT(probe(jfif + exif), testing::FieldsAre(3, 2, 183, 3, 6));
  EXPECT_EQ(probe(exif + jfif).dpi, 300U);
  // Little-endian, without the Exif signature, with nine entries announced but one present, and
  // with the orientation as a 32-bit value.
  EXPECT_EQ(probe("FFE1 0018 49492A00 08000000 0900 1201 0400 01000000 08000000").orientation, 8);
}

TEST(JpegExtent, SkipsSegmentsStuffingAndFill) {
  // The FFD9 inside the comment is payload, FF00 is stuffing, FFD3 a restart and the extra FFs are
  // fill. The end marker closes at byte 17, and what follows does not count.
  EXPECT_EQ(jpeg_stream_length(from_hex("FFD8 FFFE 0004 FFD9 12 FF00 FFD3 FFFFFFD9 FFD9")), 17U);
  for (const char* hex : {"FFD9", "FFD8 12", "FFD8 FFFF", "FFD8 FFFE 0005 FFD9", "FFD8 FFFE 0001 FFD9"}) {
    EXPECT_EQ(jpeg_stream_length(from_hex(hex)), std::nullopt) << hex;
  }
}

TEST(JpegEncoder, LibjpegReadsEveryModeAsThePictureOverWhite) {
  Picture picture = sample_picture(41, 27);
  // Makes the last pixel fully transparent, so it must come out white.
  picture.pixels.back() = 0;
  for (const JpegColor color : {JpegColor::gray, JpegColor::rgb, JpegColor::cmyk}) {
    Bytes expected = picture.pixels;
    std::fill_n(expected.end() - 4, 4, 255);
    for (auto pixel = expected.begin(); pixel != expected.end(); pixel += 4) {
      if (color == JpegColor::gray) std::fill_n(pixel, 3, gray_value(pixel[0], pixel[1], pixel[2]));
      if (color != JpegColor::cmyk) continue;
      // The inks are inverted, so 255 is none of it. Black takes the largest component and the
      // others are scaled to it: 200, 100, 50 becomes 255, 127, 63 with 200.
      pixel[3] = std::max({pixel[0], pixel[1], pixel[2]});
      for (int i = 0; i < 3; ++i) pixel[i] = 255 * pixel[i] / pixel[3];
    }
    std::set<std::size_t> sizes;
    for (const int variant : {0, 1, 2, 3}) {
      // The variants go through the four combinations of the last two options. Their sizes must
      // all differ, which shows that both options have an effect.
      const JpegEncodeRequest request{picture.view(), color, 100, variant % 2 == 1, variant >= 2};
      const Bytes file = must(encode_jpeg(request));
      const Bytes pixels = read_by_libjpeg(file);
      EXPECT_TRUE(std::ranges::equal(pixels, expected, [](int a, int b) { return std::abs(a - b) <= 4; }));
      // One byte less than the file needs must be refused.
      EXPECT_EQ(error_of(encode_jpeg(request, file.size() - 1)), "output byte limit exceeded");
      sizes.insert(file.size());
    }
    EXPECT_EQ(sizes.size(), 4U);
  }
  EXPECT_EQ(error_of(encode_jpeg({{65'536, 1, {}}})), "JPEG dimensions exceed 16-bit frame fields");
}

TEST(JpegEncoder, FoldsOverlongCodesAndLeavesTheCodeOfAllOnesFree) {
  constexpr std::size_t used = 40;
  jpeg::SymbolCounts uses{};
  // Each count exceeds the sum of all smaller ones, so plain Huffman codes would grow to 39 bits,
  // while JPEG allows 16.
  for (std::size_t symbol = 0; symbol < used; ++symbol) uses[symbol] = std::uint64_t{1} << symbol;
  const jpeg::HuffmanSpec table = jpeg::optimized_table(uses);
  std::size_t codes = 0;
  std::size_t space = 0;
  for (const std::uint8_t count : table.counts) {
    codes += count;
    // Ends as the number of 16-bit patterns that the codes cover; a code of length 1 counts 2^15.
    // 0xFFFF is all but one, the code of all ones.
    space = 2 * space + count;
  }
  EXPECT_EQ(codes, used);
  EXPECT_EQ(space, 0xFFFFU);
  ASSERT_EQ(table.symbols.size(), used);
  // Symbols are listed from the shortest code to the longest, so the most used, here the highest,
  // come first.
  EXPECT_TRUE(std::ranges::is_sorted(table.symbols, std::greater{}));
}

TEST(JpegEncoder, WritesTheHeadersAndTablesThatLibjpegDoes) {
  const auto payloads = [](const Bytes& file) {
    std::map<jpeg::Marker, Bytes> by_marker;
    ByteReader reader(file);
    while (const auto segment = must(jpeg::next_segment(reader))) {
      // Payloads with the same marker are joined, so it does not matter whether tables share a
      // segment or have one each.
      if (!segment->payload.empty()) append(by_marker[segment->marker], segment->payload);
    }
    return by_marker;
  };
  const Picture picture = sample_picture(9, 8);
  for (const std::uint8_t quality : {0, 30, 50, 75}) {
    const Bytes theirs = write_by_libjpeg(picture, [&](jpeg_compress_struct& jpeg) {
      jpeg_set_quality(&jpeg, quality, TRUE);
      // Turns off libjpeg's subsampling of chrominance, and gives the density in dots per inch.
      jpeg.comp_info[0].h_samp_factor = jpeg.comp_info[0].v_samp_factor = jpeg.density_unit = 1;
      jpeg.X_density = 300;
    });
    // libjpeg's vertical density keeps its default of 1, so the 0 given here has to be written as
    // 1.
    EXPECT_EQ(payloads(must(encode_jpeg(
                  {.image = picture.view(), .quality = quality, .x_density = 300, .y_density = 0}))),
              payloads(theirs));
  }
}

}  // namespace
}  // namespace vexa::codecs
