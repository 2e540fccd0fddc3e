/*
 * Encodes pictures as PNG and PNM, undoes PNG row filters, and checks the results against libpng
 * or against bytes worked out by hand. read_by_libpng turns a file back into RGBA, so one
 * comparison serves whatever colour type was stored. What the pixels cannot show, such as the
 * colour type and the resolution, is read from the file at fixed offsets. Byte limits are tried at
 * the exact size and at one byte less.
 */
#include <png.h>

#include "codecs/fixtures.h"
#include "codecs/png_filter.h"
#include "codecs/png_writer.h"
#include "support/results.h"

namespace vexa::codecs {
namespace {

using namespace test;

Bytes read_by_libpng(ByteView file) {
  png_image image{.version = PNG_IMAGE_VERSION};
  EXPECT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size())) << image.message;
  // The format has to be set between the two calls, because the buffer size and the layout of the
  // pixels both follow from it.
  image.format = PNG_FORMAT_RGBA;
  Bytes pixels(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
  EXPECT_EQ(image.warning_or_error, 0U) << image.message;
  return pixels;
}

TEST(PngWriter, LibpngReadsBackEveryMode) {
  struct Case {
    ImageFormat format;
    ColorMode mode;
    std::uint8_t last_alpha;
    int color_type;
  };
  using enum ImageFormat;
  using enum ColorMode;
  const Case cases[] = {{png, rgb, 255, 2},      {png, rgb, 254, 6},      {png, gray, 255, 2},
                        {png, mono, 0, 6},       {png_rgba, rgb, 255, 6}, {png_gray, gray, 255, 0},
                        {png_mono, mono, 255, 0}};
  for (const Case& test : cases) {
    Picture picture = sample_picture(201, 130);
    picture.pixels.back() = test.last_alpha;
    Bytes expected = picture.pixels;
    for (std::size_t i = 0; test.mode != rgb && i < expected.size(); i += 4) {
      const long level = std::lround(0.299 * expected[i] + 0.587 * expected[i + 1] + 0.114 * expected[i + 2]);
      // Integer division makes the threshold: 127 / 128 * 255 is 0 and 128 / 128 * 255 is 255.
      // Alpha, the fourth byte, stays as it was.
      std::fill_n(&expected[i], 3, test.mode == gray ? level : level / 128 * 255);
    }
    for (const PngCompression compression : {PngCompression::deflate, PngCompression::stored}) {
      const ImageFileOptions options{test.format, test.mode, Resolution{72, 300}, compression};
      const Bytes file = must(encode_png_or_pnm(picture.view(), options));
      EXPECT_TRUE(read_by_libpng(file) == expected) << static_cast<int>(test.format);
      EXPECT_EQ(file[25], test.color_type);
      // The signature and IHDR take 33 bytes and the next length field 4, so this is the type and
      // body of pHYs. It counts pixels per metre: 72 dpi is 2834.6, stored as 2834 (0B12), and 300
      // dpi is 11811 (2E23).
      EXPECT_EQ(hex_encode_upper(ByteView(file).subspan(37, 13)), "7048597300000B1200002E2301");
      EXPECT_OK(encode_png_or_pnm(picture.view(), options, file.size()));
      EXPECT_FALSE(encode_png_or_pnm(picture.view(), options, file.size() - 1));
    }
  }
}

TEST(PnmWriter, WritesHeadersAndSamples) {
  const Bytes pixels = from_hex("808080FF FFFFFF00 FF0000FF");
  const auto written = [&](ImageFormat format, std::uint64_t limit = unlimited) {
    const auto file = encode_png_or_pnm({3, 1, pixels}, {format, ColorMode::gray}, limit);
    return file ? std::string(as_text(*file)) : file.error().message;
  };
  EXPECT_EQ(written(ImageFormat::ppm), std::string("P6\n3 1\n255\n\x80\x80\x80\xFF\xFF\xFF\xFF\0\0", 20));
  EXPECT_EQ(written(ImageFormat::pgm), "P5\n3 1\n255\n\x80\xFF\x4C");
  // Seven bytes of header and one of samples make 8, so a limit of 7 must fail. A0 is 1010 0000:
  // three pixels, then padding.
  EXPECT_EQ(written(ImageFormat::pbm, 8), "P4\n3 1\n\xA0");
  EXPECT_EQ(written(ImageFormat::pbm, 7), "output byte limit exceeded");
  EXPECT_FALSE(encode_png_or_pnm({0, 1, pixels}, {}));
  EXPECT_FALSE(encode_png_or_pnm({2, 2, pixels}, {}));
  EXPECT_EQ(error_of(encode_png_or_pnm(sample_picture(300, 300).view(), {ImageFormat::pgm}, unlimited,
                                       always_stop())),
            "stopped");
}

TEST(PngFilter, UndoesEachFilterAgainstAFullShortOrMissingRow) {
  struct Case {
    std::uint8_t type;
    Bytes previous;
    Bytes expected;
  };
  // With two bytes to a pixel, the third byte has the first as its left neighbour. Missing bytes
  // of the previous row count as zero. The average needs more than eight bits: (250 + 255) / 2 is
  // 252, and 20 + 252 wraps to 16.
  const Case cases[] = {
      {0, {9, 9, 9, 9}, {10, 250, 10, 20}},
      {1, {9, 9, 9, 9}, {10, 250, 20, 14}},
      {2, {1, 10, 3}, {11, 4, 13, 20}},
      {3, {}, {10, 250, 15, 145}},
      {3, {0, 0, 255, 255}, {10, 250, 142, 16}},
      {4, {}, {10, 250, 20, 14}},
      {4, {100, 6}, {110, 0, 10, 20}},
      {4, {50, 50, 30, 56}, {60, 44, 40, 70}},  // Above ties with the corner and wins; then the corner.
  };
  for (const Case& test : cases) {
    Bytes row = {10, 250, 10, 20};
    EXPECT_OK(png_unfilter_row(row, test.previous, 2, test.type));
    EXPECT_EQ(row, test.expected) << int{test.type};
  }
  Bytes row = {1};
  EXPECT_EQ(error_of(png_unfilter_row(row, {}, 1, 5)), "Invalid PNG filter");
  // An empty row passes even with an unknown filter type.
  EXPECT_OK(png_unfilter_row({}, {}, 1, 5));
}

}  // namespace
}  // namespace vexa::codecs
