/*
 * Builds image files in memory with the encoders of common libraries or byte by byte, decodes them
 * and compares size, layout and pixels with what was put in. The sample lists pair a file with its
 * expected image, and all_samples joins them for the tests that decode whole files and damaged
 * ones. Larger noise files serve the tests of truncation and stopping, which need a decoder to be
 * at work for some time. The later tests cover density and orientation, where small builders add
 * Exif data to finished files, then colour conversion and the gray TIFF writer.
 */
#include <random>

#include "ocr/image/gray_tiff_writer.h"
#include "ocr/image/image_file.h"
#include "ocr/image/image_orientation.h"
#include "support/image_encoders.h"
#include "support/results.h"

namespace vexa::ocr {
namespace {

using namespace test;
using namespace std::string_view_literals;
using enum PixelLayout;
using testing::DoubleNear;
using testing::ElementsAre;
using testing::Pointwise;

// A file, the image that it must decode to and the largest difference allowed for a sample, which
// is above 0 where the format or its colour conversion is not exact.
struct Sample {
  std::string_view name;
  Bytes file;
  Image expected;
  int tolerance = 0;
};

Image noise(ImageSize size, PixelLayout layout) {
  Image image = Image::blank(size, layout);
  // The generator starts from its default seed, so equal sizes and layouts give equal pixels in
  // every run.
  std::ranges::generate(image.pixels, std::minstd_rand());
  return image;
}

Image filled(ImageSize size, PixelLayout layout, const Bytes& pixel) {
  Image image{size, layout};
  for (std::size_t i = 0; i < size.pixel_count(); ++i) append(image.pixels, pixel);
  return image;
}

std::function<void(TIFF*)> extra_sample(std::uint16_t kind) {
  return [kind](TIFF* tiff) { TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &kind); };
}

template <typename T>
std::function<void(TIFF*)> tag(std::uint32_t name, T value) {
  return [=](TIFF* tiff) { TIFFSetField(tiff, name, value); };
}

template <typename T>
Bytes native_bytes(const std::vector<T>& values) {
  // Gives the samples in the byte order of the machine, which is how libtiff takes them even when
  // it writes a big-endian file.
  return to_bytes(ByteView(reinterpret_cast<const std::uint8_t*>(values.data()), values.size() * sizeof(T)));
}

// An animation of one 1 x 1 frame at (2, 0) of a 3 x 1 canvas.
Bytes animated_webp(const Bytes& still) {
  const ByteView picture = ByteView(still).subspan(12);
  // The literal is a string_view, since its zero bytes would end a C string. Canvas sides are
  // stored less one, so 2 and 0 mean 3 by 1.
  Bytes file = to_bytes("RIFF....WEBPVP8X\x0A\0\0\0\x02\0\0\0\x02\0\0\0\0\0ANIM\x06\0\0\0\0\0\0\0\0\0ANMF"sv);
  append_le<std::uint32_t>(file, 16 + picture.size());
  // Frame offsets are stored in units of two pixels, so the leading 1 puts the frame at x = 2.
  append(file, Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  append(file, picture);
  // The RIFF size leaves out the first eight bytes, and can be set only when the file is complete.
  store_le<std::uint32_t>(&file[4], file.size() - 8);
  return file;
}

std::vector<Sample> library_samples() {
  const Image color = noise({9, 7}, rgb);
  const Image orange = filled({16, 16}, rgb, {250, 120, 10});
  const auto palette = [](png_structp png, png_infop info) {
    const png_color colors[] = {{1, 2, 3}, {4, 5, 6}};
    // One alpha for two colours: an entry beyond the list is opaque, hence 255 for the second
    // pixel. The pixel byte 0x40 holds the indices 0 and 1 in its top bits.
    const png_byte alphas[] = {128};
    png_set_PLTE(png, info, colors, 2);
    png_set_tRNS(png, info, alphas, 1, nullptr);
  };
  // Samples of other depths are scaled to 8 bits with rounding: in 2 bits 1 becomes 85, and in 16
  // bits 0x00FF becomes 1 where taking the high byte would give 0. The CMYK file holds inverted
  // samples, so red is 255 * 128 / 255 = 128 and green 128 * 128 / 255 = 64.
  return {
      {"interlaced PNG", encode_png({color.size, PNG_COLOR_TYPE_RGB, 8, true}, color.pixels), color},
      {"2-bit PNG",
       encode_png({{3, 1}, PNG_COLOR_TYPE_GRAY, 2}, {0b00'01'11'00}),
       {{3, 1}, gray, {0, 85, 255}}},
      {"16-bit PNG with alpha",
       encode_png({{1, 1}, PNG_COLOR_TYPE_GRAY_ALPHA, 16}, {0x00, 0xFF, 0x80, 0x80}),
       {{1, 1}, rgba, {1, 1, 1, 128}}},
      {"palette PNG",
       encode_png({{2, 1}, PNG_COLOR_TYPE_PALETTE, 1, false, palette}, {0x40}),
       {{2, 1}, rgba, {1, 2, 3, 128, 4, 5, 6, 255}}},
      {"progressive JPEG", encode_jpeg(orange.view(), jpeg_simple_progression), orange, 2},
      {"gray JPEG", encode_jpeg(filled({8, 8}, gray, {77}).view()), filled({8, 8}, gray, {77}), 1},
      {"CMYK JPEG", encode_jpeg(filled({8, 8}, rgba, {255, 128, 0, 128}).view()),
       filled({8, 8}, rgb, {128, 64, 0}), 2},
      {"WebP", encode_webp(color.view()), color},
      {"WebP with alpha", encode_webp({{1, 1}, rgba, Bytes{1, 2, 3, 4}}), {{1, 1}, rgba, {1, 2, 3, 4}}},
      {"animated WebP",
       animated_webp(encode_webp({{1, 1}, rgb, Bytes{7, 8, 9}})),
       {{3, 1}, rgba, {0, 0, 0, 0, 0, 0, 0, 0, 7, 8, 9, 255}}},
  };
}

std::vector<Sample> tiff_samples() {
  const auto tiles = [](TIFF* tiff) {
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 16);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, 16);
  };
  const auto color_map = [](TIFF* tiff) {
    std::uint16_t red[] = {65535, 0}, green[] = {0, 0x8080}, blue[] = {0, 0};
    TIFFSetField(tiff, TIFFTAG_COLORMAP, red, green, blue);
  };
  const auto jpeg = [](TIFF* tiff) {
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
    // Lets libtiff take RGB pixels and convert them to YCbCr itself.
    TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  };
  const Image orange = filled({16, 16}, rgb, {250, 120, 10});
  // At 17 pixels the row needs two tiles of 16, and only the first column of the second one is
  // visible, which makes the last pixel 20.
  Image two_tiles = filled({17, 1}, gray, {10});
  two_tiles.pixels.back() = 20;
  // Each row begins on a new byte: the 4-bit strips use the high half of 0x10, 0x20 and 0xF0,
  // giving 17, 34 and 255. Floats are clipped to 0 and 1, so -1 and 7 become 0 and 255.
  // Premultiplied colour is divided by its alpha: 40 * 255 / 51 = 200. The last entry leaves the
  // default YCbCr subsampling, so four brightness values share one pair of colour values.
  return {
      {"fax TIFF",
       encode_tiff({{{3, 2},
                     PHOTOMETRIC_MINISWHITE,
                     1,
                     1,
                     {{0xA0, 0x40}},
                     tag(TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4)}}),
       {{3, 2}, gray, {0, 255, 0, 255, 0, 255}}},
      {"TIFF with a short last strip",
       encode_tiff(
           {{{1, 3}, PHOTOMETRIC_MINISBLACK, 1, 4, {{0x10, 0x20}, {0xF0}}, tag(TIFFTAG_ROWSPERSTRIP, 2)}}),
       {{1, 3}, gray, {17, 34, 255}}},
      {"big-endian 16-bit TIFF",
       encode_tiff({{{2, 1}, PHOTOMETRIC_MINISBLACK, 1, 16, {native_bytes<std::uint16_t>({0x00FF, 0xFF00})}}},
                   true),
       {{2, 1}, gray, {1, 254}}},
      {"floating-point TIFF",
       encode_tiff({{{1, 1},
                     PHOTOMETRIC_RGB,
                     3,
                     32,
                     {native_bytes<float>({-1, 0.5, 7})},
                     tag(TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP)}}),
       {{1, 1}, rgb, {0, 128, 255}}},
      {"planar TIFF",
       encode_tiff({{{2, 1},
                     PHOTOMETRIC_RGB,
                     3,
                     8,
                     {{1, 4}, {2, 5}, {3, 6}},
                     tag(TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE)}}),
       {{2, 1}, rgb, {1, 2, 3, 4, 5, 6}}},
      {"tiled TIFF",
       encode_tiff({{{17, 1}, PHOTOMETRIC_MINISBLACK, 1, 8, {Bytes(256, 10), Bytes(256, 20)}, tiles}}),
       two_tiles},
      {"palette TIFF",
       encode_tiff({{{2, 1}, PHOTOMETRIC_PALETTE, 1, 1, {{0x40}}, color_map}}),
       {{2, 1}, rgb, {255, 0, 0, 0, 128, 0}}},
      {"CMYK TIFF",
       encode_tiff({{{1, 1}, PHOTOMETRIC_SEPARATED, 4, 8, {{0, 127, 255, 127}}}}),
       {{1, 1}, rgb, {128, 64, 0}}},
      {"TIFF with alpha",
       encode_tiff(
           {{{1, 1}, PHOTOMETRIC_MINISBLACK, 2, 8, {{200, 51}}, extra_sample(EXTRASAMPLE_UNASSALPHA)}}),
       {{1, 1}, rgba, {200, 200, 200, 51}}},
      {"premultiplied TIFF",
       encode_tiff(
           {{{1, 1}, PHOTOMETRIC_RGB, 4, 8, {{40, 0, 51, 51}}, extra_sample(EXTRASAMPLE_ASSOCALPHA)}}),
       {{1, 1}, rgba, {200, 0, 255, 51}}},
      {"JPEG in TIFF", encode_tiff({{orange.size, PHOTOMETRIC_YCBCR, 3, 8, {orange.pixels}, jpeg}}), orange,
       3},
      {"YCbCr TIFF",
       encode_tiff({{{2, 2}, PHOTOMETRIC_YCBCR, 3, 8, {{10, 10, 200, 200, 128, 128}}}}),
       {{2, 2}, rgb, {10, 10, 10, 10, 10, 10, 200, 200, 200, 200, 200, 200}},
       1},
  };
}

std::vector<Sample> hand_made_samples() {
  // Entry i is the gray i + 1, so an expected level shows which index was read.
  const std::vector<std::uint32_t> palette = {0x010101, 0x020202, 0x030303};
  const auto grays = [](ImageSize size, Bytes levels) {
    return convert_image({size, gray, std::move(levels)}, rgb);
  };
  // Rows of a BMP run from the bottom up unless the height is negative, and are padded to four
  // bytes; the 24-bit pixels are in the order blue, green, red. In the 5-6-5 pixel 0xFC01 the
  // fields 31, 32 and 1 become 255, 130 and 8. In the RLE8 file a run of 9 is cut at the end of
  // the row, and the pixels that a jump skips are white. The raw PGM shows that just one blank
  // ends the header: the second line break is a pixel.
  return {
      {"BMP", encode_bmp({1, 2}, {3, 2, 1, 0, 6, 5, 4, 0}), {{1, 2}, rgb, {4, 5, 6, 1, 2, 3}}},
      {"top-down 4-bit BMP", encode_bmp({2, -2, 4, 0, 0, palette}, {0x01, 0, 0, 0, 0x20, 0, 0, 0}),
       grays({2, 2}, {1, 2, 3, 1})},
      {"5-6-5 BMP",
       encode_bmp({1, 1, 16, 3, 0, {0xF800, 0x07E0, 0x001F}}, {0x01, 0xFC}),
       {{1, 1}, rgb, {255, 130, 8}}},
      {"BMP with alpha",
       encode_bmp({1, 1, 32, 6, 0, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}}, {1, 2, 3, 4}),
       {{1, 1}, rgba, {1, 2, 3, 4}}},
      {"RLE8 BMP",
       encode_bmp({4, 2, 8, 1, 0, palette}, {0, 3, 0, 1, 2, 0, 9, 1, 0, 0, 0, 2, 3, 0, 1, 2, 0, 1}),
       grays({4, 2}, {255, 255, 255, 3, 1, 2, 3, 2})},
      {"RLE4 BMP", encode_bmp({3, 1, 4, 2, 0, palette}, {3, 0x21, 0, 1}), grays({3, 1}, {3, 2, 3})},
      {"plain PBM", to_bytes("P1#c\n3 1\n10 1"), {{3, 1}, gray, {0, 255, 0}}},
      {"plain PPM", to_bytes("P3 1 1 15 0 1 15"), {{1, 1}, rgb, {0, 17, 255}}},
      {"raw PBM", to_bytes("P4 2 2\n\x80\x40"), {{2, 2}, gray, {0, 255, 255, 0}}},
      {"raw PGM that starts with blanks", to_bytes("P5 2 1 255\n\n#"), {{2, 1}, gray, {'\n', '#'}}},
      {"16-bit PGM", to_bytes("P5 1 1 1000\n\x01\xF4"), {{1, 1}, gray, {128}}},
      {"PAM",
       to_bytes("P7\nWIDTH 2\nHEIGHT 1\nDEPTH 2\nMAXVAL 255\nTUPLTYPE GRAYSCALE_ALPHA\nENDHDR\n\1\2\3\4"),
       {{2, 1}, rgba, {1, 1, 1, 2, 3, 3, 3, 4}}},
  };
}

std::vector<Sample> all_samples() {
  std::vector<Sample> samples;
  for (const auto& group : {library_samples(), tiff_samples(), hand_made_samples()}) {
    samples.insert(samples.end(), group.begin(), group.end());
  }
  return samples;
}

TEST(ImageFile, DecodesEveryKindOfFile) {
  for (const auto& [name, file, expected, tolerance] : all_samples()) {
    SCOPED_TRACE(name);
    // The limit equals the bytes of the decoded image, so a decoder must get by with its output
    // alone, and one byte less must fail.
    const Result<Image> image = decode_image(file, {.max_bytes = expected.pixels.size()});
    ASSERT_OK(image);
    EXPECT_EQ(image->size, expected.size);
    EXPECT_EQ(image->layout, expected.layout);
    EXPECT_THAT(image->pixels, Pointwise(DoubleNear(tolerance), expected.pixels));
    EXPECT_EQ(error_of(decode_image(file, {.max_bytes = expected.pixels.size() - 1})),
              "memory limit exceeded");
  }
}

TEST(ImageFile, DamageGivesAnImageOrAReasonAndNoOutput) {
  const std::vector<Sample> samples = all_samples();
  // The codecs are C libraries that can print warnings of their own; damaged files must not bring
  // any of them to the error stream.
  testing::internal::CaptureStderr();
  for (const Sample& sample : samples) {
    for (std::size_t i = 0; i < sample.file.size(); ++i) {
      Bytes flipped = sample.file;
      // Even offsets have all bits inverted, odd ones just one bit, so that both gross and slight
      // damage occurs.
      flipped[i] ^= i % 2 == 0 ? 0xFF : 0x04;
      for (const Bytes& file : {flipped, Bytes(&sample.file[0], &sample.file[i])}) {
        EXPECT_NE(error_of(decode_image(file, {.max_bytes = 1 << 20})), "") << sample.name;
      }
    }
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

std::vector<Bytes> large_files() {
  const Image image = noise({320, 320}, rgb);
  Bytes pnm = to_bytes("P6 320 320 255\n");
  append(pnm, image.pixels);
  // HalfAFileIsNoImage takes the JPEG by its index 1, so the order counts. The BMP rows need no
  // padding, as 320 * 3 = 960 divides by four.
  return {encode_png({image.size, PNG_COLOR_TYPE_RGB}, image.pixels),
          encode_jpeg(image.view()),
          encode_jpeg(image.view(), jpeg_simple_progression),
          encode_webp(image.view()),
          encode_tiff({{image.size, PHOTOMETRIC_RGB, 3, 8, {image.pixels}}}),
          encode_bmp({320, 320}, image.pixels),
          pnm};
}

TEST(ImageFile, HalfAFileIsNoImage) {
  for (const Bytes& file : large_files()) EXPECT_FALSE(decode_image(ByteView(file).first(file.size() / 2)));
  const Bytes jpeg = large_files()[1];
  EXPECT_OK(decode_image(ByteView(jpeg).first(jpeg.size() - 2)));  // Only the end marker is missing.
}

TEST(ImageFile, DecodersStopWhenTold) {
  // Refuses the very first poll, so each decoder has to poll at least once and hand on the error
  // as it is.
  const StopTest stop([]() -> Status { return fail("stopped"); });
  for (const Bytes& file : large_files()) EXPECT_EQ(error_of(decode_image(file, {.stop = stop})), "stopped");
}

TEST(ImageFile, ProgressiveJpegPollsWithinItsScans) {
  const Image image = Image::blank({64, 64}, gray);
  const Bytes jpeg = encode_jpeg(image.view(), jpeg_simple_progression);
  const std::size_t last_scan = as_text(jpeg).rfind("\xFF\xDA");
  Bytes bomb(jpeg.begin(), jpeg.end() - 2);
  constexpr int extra_scans = 2000;
  // Adds the last scan, found by its marker FF DA, 2000 times more; the end marker of two bytes is
  // left out.
  for (int i = 0; i < extra_scans; ++i) bomb.insert(bomb.end(), &jpeg[last_scan], &jpeg[jpeg.size() - 2]);
  int polls = 0;
  // The stop comes at poll 2000, far more than the 64 rows of the image, so it is reached only if
  // the reading of the scans polls as well.
  const StopTest stop([&]() -> Status { return ++polls < extra_scans ? Status() : fail("stopped"); });
  EXPECT_EQ(error_of(decode_image(bomb, {.stop = stop})), "stopped");
}

TEST(ImageFile, ReadsDeclaredDensity) {
  const Image dot = Image::blank({1, 1}, gray);
  const auto png = [&](int unit) {
    return encode_png(
        {.size = dot.size,
         .add_chunks = [=](auto png, auto info) { png_set_pHYs(png, info, 5906, 11811, unit); }},
        dot.pixels);
  };
  const auto jpeg = [&](int unit) {
    return encode_jpeg(dot.view(), [=](auto jpeg) { jpeg->density_unit = unit, jpeg->Y_density = 118; });
  };
  const auto tiff = [&](int unit) {
    const auto tags = [=](TIFF* tiff) {
      if (unit != 0) TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, unit);
      TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 50.0);
      TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 100.0);
    };
    return encode_tiff({{.size = dot.size, .blocks = {dot.pixels}, .add_tags = tags}});
  };
  constexpr double none = -1;
  // Densities come out per inch: 11811 per metre is 300, 118 per centimetre is 299.72. A TIFF
  // without a unit counts in inches, while the explicit unit none makes the density unknown.
  const std::pair<Bytes, double> cases[] = {
      {png(PNG_RESOLUTION_METER), 300},
      {png(PNG_RESOLUTION_UNKNOWN), none},
      {jpeg(1), 118},
      {jpeg(2), 299.72},
      {jpeg(0), none},
      {tiff(0), 100},
      {tiff(RESUNIT_CENTIMETER), 254},
      {tiff(RESUNIT_NONE), none},
      {encode_bmp({.width = 1, .height = 1, .pixels_per_metre = 11811}, {0, 0, 0, 0}), 300},
      {to_bytes("P1 1 1 0"), none},
  };
  for (const auto& [file, dpi] : cases) {
    // Only y is compared. The PNG and TIFF files have another x, so a mix-up of the two would
    // show.
    EXPECT_NEAR(must(detect_image_density(file)).value_or(Density{none, none}).y, dpi, 0.001);
  }
}

TEST(ImageOrientation, TurnsAsEachValueOfTheTagSays) {
  // Stored as  1 2 3
  //            4 5 6
  const Image stored{{3, 2}, gray, {1, 2, 3, 4, 5, 6}};
  const std::pair<std::uint32_t, Bytes> cases[] = {
      {1, {1, 2, 3, 4, 5, 6}}, {2, {3, 2, 1, 6, 5, 4}}, {3, {6, 5, 4, 3, 2, 1}}, {4, {4, 5, 6, 1, 2, 3}},
      {5, {1, 4, 2, 5, 3, 6}}, {6, {4, 1, 5, 2, 6, 3}}, {7, {6, 3, 5, 2, 4, 1}}, {8, {3, 6, 2, 5, 1, 4}},
  };
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(value);
    const ImageOrientation orientation = image_orientation(value).value();
    const Image shown = must(orient_image(stored.view(), orientation));
    EXPECT_EQ(shown.size, (value <= 4 ? stored.size : ImageSize{2, 3}));
    EXPECT_EQ(shown.pixels, expected);
  }
  EXPECT_EQ(image_orientation(0), std::nullopt);
  EXPECT_EQ(image_orientation(9), std::nullopt);
  const Image pixels{{2, 1}, rgb, {1, 2, 3, 4, 5, 6}};
  // Pixels move as whole groups of three bytes, so the channels keep their order.
  EXPECT_THAT(must(orient_image(pixels.view(), ImageOrientation::right_top)).pixels,
              ElementsAre(1, 2, 3, 4, 5, 6));
  EXPECT_THAT(must(orient_image(pixels.view(), ImageOrientation::top_right)).pixels,
              ElementsAre(4, 5, 6, 1, 2, 3));
  const StopTest stopped([] { return Status(fail("stopped")); });
  EXPECT_EQ(error_of(orient_image(noise({300, 300}, gray).view(), ImageOrientation::left_top, stopped)),
            "stopped");
}

// Exif data whose first directory holds an orientation.
Bytes exif(std::uint16_t orientation, bool big_endian = true) {
  // The header gives the byte order and the offset 8, where the directory begins right after it.
  Bytes data = to_bytes(big_endian ? "MM\0*\0\0\0\x08"sv : "II*\0\x08\0\0\0"sv);
  const auto add = [&]<typename T>(T value) {
    big_endian ? append_be<T>(data, value) : append_le<T>(data, value);
  };
  add(std::uint16_t{1});
  // One entry of 12 bytes: the orientation tag, type 3 for a 16-bit number, count 1, and the value
  // at the start of its four-byte field, filled up with zeros.
  add(std::uint16_t{0x0112}), add(std::uint16_t{3}), add(std::uint32_t{1}), add(orientation),
      add(std::uint16_t{0});
  add(std::uint32_t{0});
  return data;
}

Bytes jpeg_with_segments(const Bytes& jpeg, const std::vector<Bytes>& payloads) {
  Bytes file(jpeg.begin(), jpeg.begin() + 2);
  for (const Bytes& payload : payloads) {
    append(file, Bytes{0xFF, 0xE1});
    // The length counts its own two bytes, so a payload may have at most 65533.
    append_be<std::uint16_t>(file, payload.size() + 2);
    append(file, payload);
  }
  file.insert(file.end(), jpeg.begin() + 2, jpeg.end());
  return file;
}

// An extended file that holds the picture of `still` and, after it, Exif data.
Bytes webp_with_exif(const Bytes& still, ImageSize size, const Bytes& data) {
  const ByteView picture = ByteView(still).subspan(12);
  Bytes file = to_bytes("RIFF....WEBPVP8X\x0A\0\0\0\x08\0\0\0"sv);
  // Canvas sides are stored less one in three bytes, so the top byte of the four is taken off
  // again.
  append_le<std::uint32_t>(file, size.width - 1), file.pop_back();
  append_le<std::uint32_t>(file, size.height - 1), file.pop_back();
  append(file, picture);
  append(file, "EXIF");
  append_le<std::uint32_t>(file, data.size());
  append(file, data);
  // Chunks are padded to an even length, but the size written above leaves the pad out.
  if (data.size() % 2 != 0) file.push_back(0);
  store_le<std::uint32_t>(&file[4], file.size() - 8);
  return file;
}

// Six flat blocks of 8 x 8, so that JPEG keeps them.
Image blocks(PixelLayout layout) {
  Image image = Image::blank({24, 16}, layout);
  for (std::size_t y = 0; y < 16; ++y) {
    for (std::size_t x = 0; x < 24; ++x) {
      // The levels run from 20 to 220 in steps of 40, all different, so each of the eight
      // orientations gives another picture.
      const auto level = static_cast<std::uint8_t>(40 * (y / 8 * 3 + x / 8) + 20);
      std::fill_n(&image.row(y)[x * bytes_per_pixel(layout)], bytes_per_pixel(layout), level);
    }
  }
  return image;
}

TEST(ImageFile, IsShownAsItsOrientationSays) {
  const Image gray_blocks = blocks(gray);
  const Image rgb_blocks = blocks(rgb);
  const auto exif_png = [&](const Bytes& data) {
    return encode_png({.size = gray_blocks.size,
                       .add_chunks =
                           [&](auto png, auto info) {
                             png_set_eXIf_1(png, info, data.size(), const_cast<std::uint8_t*>(data.data()));
                           }},
                      gray_blocks.pixels);
  };
  const Bytes jpeg = encode_jpeg(gray_blocks.view());
  const Bytes xmp = to_bytes("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>"sv);
  const auto exif_segment = [](std::uint16_t value) {
    Bytes segment = to_bytes("Exif\0\0"sv);
    append(segment, exif(value));
    return segment;
  };
  // Ends after the entry's tag, type and count: 8 + 2 + 8 = 18 bytes, so the value is missing.
  const Bytes cut_exif = to_bytes(ByteView(exif(6)).first(18));
  const auto tiff = [&](std::uint16_t value) {
    return encode_tiff({{.size = gray_blocks.size,
                         .blocks = {gray_blocks.pixels},
                         .add_tags = tag(TIFFTAG_ORIENTATION, value)}});
  };
  // Without subsampling, and with no colour: libtiff decodes it.
  const auto ycbcr_tiff = [&](std::uint16_t value) {
    Bytes samples;
    for (const std::uint8_t level : gray_blocks.pixels) append(samples, Bytes{level, 128, 128});
    const auto tags = [=](TIFF* file) {
      TIFFSetField(file, TIFFTAG_ORIENTATION, value);
      TIFFSetField(file, TIFFTAG_YCBCRSUBSAMPLING, 1, 1);
    };
    return encode_tiff({{gray_blocks.size, PHOTOMETRIC_YCBCR, 3, 8, {samples}, tags}});
  };
  const Bytes webp = encode_webp(rgb_blocks.view());
  struct Case {
    std::string_view name;
    Bytes file;
    const Image& stored;
    std::uint32_t orientation;
  };
  // The last segment with an orientation wins, even after XMP data and without the identifier, and
  // a value out of range or cut off counts as 1, the stored position.
  const Case cases[] = {
      {"JPEG", jpeg_with_segments(jpeg, {exif_segment(6)}), gray_blocks, 6},
      {"JPEG, last segment", jpeg_with_segments(jpeg, {exif_segment(6), xmp, exif(3, false)}), gray_blocks,
       3},
      {"JPEG, value out of range", jpeg_with_segments(jpeg, {exif_segment(9)}), gray_blocks, 1},
      {"JPEG, cut Exif data", jpeg_with_segments(jpeg, {cut_exif}), gray_blocks, 1},
      {"PNG", exif_png(exif(8)), gray_blocks, 8},
      {"PNG, orientation 1", exif_png(exif(1, false)), gray_blocks, 1},
      {"WebP", webp_with_exif(webp, rgb_blocks.size, exif(5, false)), rgb_blocks, 5},
      {"WebP, identifier first", webp_with_exif(webp, rgb_blocks.size, exif_segment(2)), rgb_blocks, 2},
      {"TIFF", tiff(7), gray_blocks, 7},
      {"YCbCr TIFF", ycbcr_tiff(6), rgb_blocks, 6},
  };
  for (const auto& [name, file, stored, orientation] : cases) {
    SCOPED_TRACE(name);
    const auto opened = must(open_image(file));
    const ImageOrientation expected = image_orientation(orientation).value();
    EXPECT_EQ(opened->orientation(), expected);
    EXPECT_EQ(shown_size(*opened), must(orient_image(stored.view(), expected)).size);
    const Image shown = must(decode_shown(*opened, {}));
    EXPECT_THAT(shown.pixels, Pointwise(DoubleNear(3), must(orient_image(stored.view(), expected)).pixels));
  }
}

TEST(ImageFile, TurningChargesItsSecondBuffer) {
  const Image image = noise({5, 3}, rgb);
  const auto png = [&](std::uint16_t value) {
    const Bytes data = exif(value);
    return encode_png({.size = image.size,
                       .color_type = PNG_COLOR_TYPE_RGB,
                       .add_chunks =
                           [&](auto png, auto info) {
                             png_set_eXIf_1(png, info, data.size(), const_cast<std::uint8_t*>(data.data()));
                             png_set_pHYs(png, info, 100, 200, PNG_RESOLUTION_METER);
                           }},
                      image.pixels);
  };
  // 45 bytes: a turned image needs 90, for the decoded pixels and the turned copy, and 89 must
  // fail.
  const std::uint64_t bytes = image.pixels.size();
  for (const std::uint16_t value : {3, 8}) {
    EXPECT_EQ(error_of(decode_shown(*must(open_image(png(value))), {.max_bytes = 2 * bytes - 1})),
              "memory limit exceeded");
    EXPECT_OK(decode_shown(*must(open_image(png(value))), {.max_bytes = 2 * bytes}));
  }
  EXPECT_OK(decode_shown(*must(open_image(png(1))), {.max_bytes = bytes}));
  // A quarter turn exchanges the axes, so x shows the stored 200 per metre; the half turn below
  // keeps 100.
  EXPECT_NEAR(shown_density(*must(open_image(png(8))))->x, 200 * 0.0254, 1e-9);
  EXPECT_NEAR(shown_density(*must(open_image(png(3))))->x, 100 * 0.0254, 1e-9);
}

TEST(Image, FlattensAndConverts) {
  const Image image{{3, 1}, rgba, {0, 0, 0, 0, 10, 20, 30, 255, 0, 0, 0, 128}};
  // Alpha 128 on black leaves 255 - 128 = 127 of the white.
  EXPECT_THAT(flatten_alpha_on_white(image).pixels, ElementsAre(255, 255, 255, 10, 20, 30, 127, 127, 127));
  // Pure green gives 182, a weight of about 0.715, while equal channels keep their level.
  EXPECT_THAT(convert_image({{2, 1}, rgb, {0, 255, 0, 128, 128, 128}}, gray).pixels, ElementsAre(182, 128));
  EXPECT_THAT(convert_image({{1, 1}, gray, {9}}, rgba).pixels, ElementsAre(9, 9, 9, 255));
}

TEST(GrayTiff, IsReadBackByLibtiff) {
  const std::vector<Image> pages = {noise({301, 3}, gray), filled({200, 1}, gray, {255})};
  const Bytes tiff = must(encode_gray_tiff(pages));
  const auto file = must(open_image(tiff));
  for (const Image& page : pages) {
    EXPECT_EQ(file->size(), page.size);
    EXPECT_FALSE(file->density());
    EXPECT_EQ(must(file->decode({})).pixels, page.pixels);
    // Compares addresses, so page must stay a reference. next_page moves the reader on and tells
    // whether there was a page to move to.
    EXPECT_EQ(must(file->next_page()), &page != &pages.back());
  }
}

}  // namespace
}  // namespace vexa::ocr
