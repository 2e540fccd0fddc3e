/*
 * Checks that images in a PDF get smaller without visible harm, and that images the optimizer
 * cannot fully interpret keep their bytes. Most tests build a one-page PDF around image object 5,
 * let Optimized load and optimize it, then look at the stored data or compare renderings from
 * before and after. Level 1 has to be lossless, while higher levels may re-encode JPEG data and
 * reduce colours to a palette. The remaining tests cover stopping, polling and the quantizer on
 * its own.
 */
#include "ocr/searchable/optimize/optimize_images.h"

#include <random>

#include "codecs/best_deflate.h"
#include "codecs/deflate.h"
#include "codecs/jpeg/decoder.h"
#include "edited_pdf.h"
#include "ocr/image/jpeg_writer.h"
#include "ocr/searchable/optimize/quantize.h"
#include "pdf/edit/compress_streams.h"

namespace vexa::ocr {
namespace {

using test::EditedPdf;
using test::must;
using test::PdfBuilder;

constexpr std::uint32_t side = 100;
constexpr std::size_t area = std::size_t{side} * side;

// Gradients with noise: more colours than a palette holds.
Image photograph(PixelLayout layout = PixelLayout::rgb) {
  // The fixed seed gives the same picture on every call, so separate calls within a test can be
  // compared byte by byte.
  std::minstd_rand random(1);
  Image image = Image::blank({side, side}, PixelLayout::rgb);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    // Red follows the column, green and blue the row. The largest value is 2 * 99 + 5 = 203, which
    // fits in a byte. For i = 304, a green sample in row 1, the result is 2 plus noise of 0 to 5.
    image.pixels[i] = 2 * (i % 3 == 0 ? i / 3 % side : i / 3 / side) + random() % 6;
  }
  return convert_image(image, layout);
}

Bytes stored(ByteView data) {
  Bytes stream;
  // Stored blocks hold the data uncompressed, which leaves the optimizer room to make the stream
  // smaller.
  codecs::append_zlib_stored(stream, data);
  return stream;
}

// An 8-bit RGB image, unless `entries` say otherwise.
std::string image_entries(std::string_view entries) {
  // Parsed just to learn which keys are given, so that no default repeats one of them.
  pdf::PdfObject given = test::parse_value(fmt::format("<< {} >>", entries));
  std::string all = fmt::format("/Subtype /Image {}", entries);
  if (given.find("Width") == nullptr) all += fmt::format(" /Width {}", side);
  if (given.find("Height") == nullptr) all += fmt::format(" /Height {}", side);
  if (given.find("ColorSpace") == nullptr) all += " /ColorSpace /DeviceRGB";
  if (given.find("BitsPerComponent") == nullptr) all += " /BitsPerComponent 8";
  return all;
}

// The image is object 5, with one sample to each pixel of the page.
PdfBuilder page_with(std::string_view entries, ByteView data) {
  return PdfBuilder::one_page("100 0 0 100 0 0 cm /I Do", "/Resources << /XObject << /I 5 0 R >> >>")
      .stream(5, image_entries(entries), data);
}

// Loads the PDF and optimizes it during construction. The base keeps the input bytes in source, so
// the page can still be rendered as it was before. The default pixel limit is exactly the size of
// the test image; one less makes the optimizer skip it.
struct Optimized : EditedPdf {
  Optimized(const PdfBuilder& builder, const PdfOptions& options, std::uint64_t max_pixels = area)
      : EditedPdf(builder) {
    must(optimize_images(document, options, max_pixels, {}));
  }

  // Returns the bytes by value, so it can be called on a temporary Optimized.
  Bytes data(std::uint64_t number = 5) const { return to_bytes(at(number).stream->view()); }
  // Takes an array for an indexed colour space. That holds for images that start with a plain name
  // such as /DeviceRGB, but not for one that had an array from the beginning.
  bool is_indexed(std::uint64_t number = 5) const {
    return at(number).value.get("ColorSpace").as_array() != nullptr;
  }
};

double mean_squared_error(ByteView first, ByteView second) {
  EXPECT_EQ(first.size(), second.size());
  double sum = 0;
  // A failed EXPECT_EQ does not end the function, so the loop stops at the shorter input. The
  // bytes are promoted to int, which keeps negative differences intact.
  for (std::size_t i = 0; i < std::min(first.size(), second.size()); ++i)
    sum += (first[i] - second[i]) * (first[i] - second[i]);
  return sum / first.size();
}

double visible_error(const Optimized& result) {
  // Compares whole PPM files. Their headers agree when the page size does and then add nothing to
  // the sum.
  return mean_squared_error(as_bytes(test::picture_of(result.source)),
                            as_bytes(test::picture_of(result.written())));
}

// Any bytes are valid differences; the rows take PNG's filter types in turn.
Bytes png_rows(std::size_t row_bytes, std::uint8_t types = 5) {
  Bytes data;
  for (std::size_t y = 0; y < side; ++y) {
    // With 5 types the rows use filters 0 to 4. With 6, row 5 gets filter type 5, which PNG does
    // not define.
    data.push_back(y % types);
    for (std::size_t x = 0; x < row_bytes; ++x) data.push_back(x == y ? 90 : 0);
  }
  return data;
}

TEST(OptimizeImages, LevelOneKeepsEverySample) {
  // The predictor given as 6 0 R is 2, the TIFF one, so it has to be resolved first. In the last
  // case 100 one-bit samples take 13 bytes to a row.
  const std::pair<std::string_view, Bytes> cases[] = {
      {"", photograph().pixels},
      {"/Filter [/FlateDecode] /DecodeParms null", stored(photograph().pixels)},
      {"/Filter /FlateDecode /DecodeParms << /Predictor 15 /Colors 3 /Columns 100 >>", stored(png_rows(300))},
      {"/Filter /FlateDecode /DecodeParms << /Predictor 6 0 R /Colors 3 /Columns 100 >>",
       stored(Bytes(3 * area, 1))},
      {"/Filter /FlateDecode /DecodeParms << /Predictor 12 /BitsPerComponent 1 /Columns 100 >> "
       "/BitsPerComponent 1 /ColorSpace [/Indexed /DeviceGray 1 <20E0>]",
       stored(png_rows(13))},
  };
  for (const auto& [entries, data] : cases) {
    SCOPED_TRACE(entries);
    const Optimized result(page_with(entries, data).object(6, "2"), {.optimize = 1});
    EXPECT_LT(result.data().size(), data.size());
    // If the entry outlived the rewrite, a reader would undo a predictor that the new data does
    // not have.
    EXPECT_EQ(result.at(5).value.find("DecodeParms"), nullptr);
    EXPECT_EQ(visible_error(result), 0);
  }
}

TEST(OptimizeImages, WhatIsNotFullyUnderstoodIsLeftAlone) {
  const Bytes flate = stored(photograph().pixels);
  Bytes damaged = flate;
  // Two bytes of zlib header and five of block header come first, so byte 100 is a sample. The
  // data still inflates to its full length, and just the Adler-32 checksum reveals the damage.
  ++damaged[100];
  const Bytes jpeg = must(write_baseline_jpeg(photograph().view(), 98, {}));
  // Width 50 at 16 bits makes 50 * 2 * 3 * 100 = 30000 bytes, the true length, so the depth alone
  // must rule it out. Without /Colors a predictor assumes one component, and rows of 101 bytes do
  // not match the 301 stored here.
  const std::pair<std::string_view, Bytes> cases[] = {
      {"/Filter /FlateDecode /Decode [1 0 1 0 1 0]", flate},
      {"/Filter /FlateDecode /SMask 6 0 R", flate},
      {"/Filter /FlateDecode /ColorSpace [/CalRGB << >>]", flate},
      {"/Filter /FlateDecode /Width 50 /BitsPerComponent 16", flate},
      {"/Filter [/FlateDecode /DCTDecode]", flate},
      {"/Filter /FlateDecode /DecodeParms [<< >>]", flate},
      {"/Filter /FlateDecode", damaged},
      {"/Filter /FlateDecode", stored(Bytes(3 * area - 1))},
      {"/Filter /FlateDecode", stored(Bytes(3 * area + 1))},
      {"/Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 100 >>", stored(png_rows(300))},
      {"/Filter /FlateDecode /DecodeParms << /Predictor 12 /Colors 3 /Columns 100 >>",
       stored(png_rows(300, 6))},
      {"/Filter /DCTDecode /Width 99", jpeg},
      {"/Filter /DCTDecode /DecodeParms << /ColorTransform 0 >>", jpeg},
      {"/Filter /DCTDecode /Mask [0 9 0 9 0 9]", jpeg},
      {"/Filter /DCTDecode", to_bytes(ByteView(jpeg).first(jpeg.size() / 2))},
  };
  for (const auto& [entries, data] : cases) {
    EXPECT_TRUE(Optimized(page_with(entries, data).stream(6, "/Matte [0 0 0]", ""), {.optimize = 3}).data() ==
                data)
        << entries;
  }
  // The same stream is well understood, but the image has one pixel more than the limit allows.
  EXPECT_TRUE(Optimized(page_with("/Filter /FlateDecode", flate), {.optimize = 3}, area - 1).data() == flate);
}

TEST(OptimizeImages, JpegDataIsReencodedFromLevelTwoIfThatIsSmaller) {
  for (const PixelLayout layout : {PixelLayout::gray, PixelLayout::rgb}) {
    const Bytes jpeg = must(write_baseline_jpeg(photograph(layout).view(), 95, {}));
    const PdfBuilder page = page_with(
        layout == PixelLayout::rgb ? "/Filter /DCTDecode" : "/Filter /DCTDecode /ColorSpace /DeviceGray",
        jpeg);
    EXPECT_TRUE(Optimized(page, {.optimize = 1}).data() == jpeg);
    // Encoding again at quality 100 does not make this quality 95 file smaller, so the original
    // bytes stay.
    EXPECT_TRUE(Optimized(page, {.optimize = 3, .jpeg_quality = 100}).data() == jpeg);
    const Optimized two(page, {.optimize = 2});
    const Optimized three(page, {.optimize = 3});
    EXPECT_LT(two.data().size(), jpeg.size());
    EXPECT_LT(three.data().size(), two.data().size());
    EXPECT_LT(visible_error(three), 10);
    EXPECT_EQ(must(codecs::decode_jpeg(three.data(), unlimited)).header.channels, bytes_per_pixel(layout));
    // The start marker takes 2 bytes and the JFIF segment 2 + 16, so offset 20 is the next marker:
    // 0xFFC0, a baseline frame.
    EXPECT_EQ(load_be<std::uint16_t>(&three.data()[20]), 0xFFC0)
        << "the frame header follows the JFIF segment";
  }
}

TEST(OptimizeImages, PalettesShrinkImagesButNotMasks) {
  const Bytes gray = photograph(PixelLayout::gray).pixels;
  // The mask is reached through two references, from 7 to 6. It has to be recognized as a mask
  // even so, since its data at level 3 must equal that of level 1.
  const PdfBuilder page = page_with("/SMask 7 0 R", photograph().pixels)
                              .object(7, "6 0 R")
                              .stream(6, image_entries("/ColorSpace /DeviceGray"), gray);
  const Optimized one(page, {.optimize = 1});
  const Optimized two(page, {.optimize = 2});
  const Optimized three(page, {.optimize = 3});
  EXPECT_TRUE(!one.is_indexed() && two.is_indexed() && three.is_indexed());
  EXPECT_LT(two.data().size(), one.data().size());
  EXPECT_LT(three.data().size(), two.data().size());
  EXPECT_TRUE(three.data(6) == one.data(6));

  const Optimized opaque(page_with("", photograph().pixels), {.optimize = 2});
  EXPECT_LT(visible_error(opaque), 25);
  const Optimized gray_picture(page_with("/ColorSpace /DeviceGray", gray), {.optimize = 2, .png_quality = 1});
  EXPECT_TRUE(gray_picture.is_indexed());
  EXPECT_LT(visible_error(gray_picture), 25);
  EXPECT_FALSE(Optimized(page, {.optimize = 2, .png_quality = 100}).is_indexed()) << "not without error";
  // One colour would fit a palette exactly, but plain black already deflates to very little.
  EXPECT_FALSE(Optimized(page_with("", Bytes(3 * area)), {.optimize = 2}).is_indexed()) << "saves too little";
}

TEST(OptimizeImages, CompressingAnImageEarlyChangesNothing) {
  const PdfBuilder page = page_with("", photograph().pixels);
  for (const std::uint8_t level : {1, 2}) {
    EditedPdf early(page);
    // The optimizer meets a Flate stream here instead of raw samples, and must still arrive at the
    // same bytes.
    ASSERT_OK(pdf::compress_stream(early.document, {5}, {}));
    ASSERT_OK(optimize_images(early.document, {.optimize = level}, area, {}));
    EXPECT_TRUE(to_bytes(early.at(5).stream->view()) == Optimized(page, {.optimize = level}).data());
  }
}

TEST(OptimizeImages, CompressesOtherStreamsAndCanBeStopped) {
  const PdfBuilder page = page_with("", photograph().pixels).stream(4, "", std::string(999, ' '));
  EXPECT_LT(Optimized(page, {.optimize = 1}).data(4).size(), 50U);
  EditedPdf edited(page);
  // The stop comes back as an error, and the image keeps its 30000 raw bytes instead of a partial
  // result.
  EXPECT_EQ(test::error_of(optimize_images(edited.document, {.optimize = 2}, area, test::stop_after(50))),
            "stopped");
  EXPECT_EQ(edited.at(5).stream->size(), 3 * area);
}

TEST(OptimizeImages, PollsWhileItCompressesAnImage) {
  const auto polls_for = [](std::uint32_t height) {
    const std::size_t pixels = std::size_t{side} * height;
    EditedPdf edited(page_with(fmt::format("/Height {}", height), Bytes(3 * pixels, 7)));
    int polls = 0;
    must(optimize_images(edited.document, {.optimize = 1}, pixels, StopTest([&polls]() -> Status {
                           ++polls;
                           return {};
                         })));
    return polls;
  };
  // As many rows as fit in four compression slices at 300 bytes a row. At least three more polls
  // than for the small image show that polling goes on during the compression of one image.
  const std::uint32_t tall = 4 * codecs::zlib_best_slice_size / (3 * side);
  EXPECT_GE(polls_for(tall), polls_for(side) + 3);
}

TEST(Quantize, AnyColoursThatFitThePaletteAreKeptExactly) {
  std::minstd_rand random(2);
  // 256 pixels cannot have more than 256 colours, so a palette can hold them all, however random
  // they are.
  Image image = Image::blank({256, 1}, PixelLayout::rgb);
  std::ranges::generate(image.pixels, [&] { return random() % 256; });
  const std::optional<IndexedPixels> exact = must(quantize_to_palette(image.view(), 100, {}));
  ASSERT_TRUE(exact);
  Bytes restored;
  for (const std::size_t index : exact->indices)
    append(restored, ByteView(exact->lookup).subspan(3 * index, 3));
  EXPECT_EQ(restored, image.pixels);
  // At quality 30 the palette stops at 88 colours, and three bytes for each make a lookup of 264
  // bytes.
  EXPECT_EQ(must(quantize_to_palette(photograph().view(), 30, {})).value().lookup.size(), 3U * 88);
}

}  // namespace
}  // namespace vexa::ocr
