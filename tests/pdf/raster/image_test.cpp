/*
 * Builds small PDF files around an image stored as object 5, renders them and checks the resulting
 * pixels against values worked out by hand. The helpers put the image dictionary and samples
 * together, and a matrix in the page content decides where the unit square of the image lands.
 * Sample rows run from the top down, while at() counts rows from the bottom of the page and
 * pixel() from the top. A sample row of the image therefore often appears at the other end from
 * where its bytes stand.
 */
#include "base/number_text.h"
#include "rendered_page.h"

namespace vexa::test {
namespace {

using testing::ElementsAre;

constexpr std::string_view image_resources = "/XObject << /I 5 0 R >>";
constexpr std::string_view gray_samples = "/ColorSpace /DeviceGray /BitsPerComponent 8 ";

std::string image(int width, int height, std::string_view entries) {
  return fmt::format("/Subtype /Image /Width {} /Height {} {}", width, height, entries);
}

// The height follows from the number of samples, so they must fill whole rows: four samples at
// width 2 make a 2 by 2 image. The width must not be zero.
PdfBuilder gray_image(std::string_view matrix, int width, const Bytes& samples,
                      std::string_view entries = "") {
  return page(fmt::format("{} cm /I Do", matrix), image_resources)
      .stream(5, image(width, samples.size() / width, fmt::format("{}{}", gray_samples, entries)), samples);
}

// Reads one channel, which is enough for gray pictures. Pixels that the image leaves bare come
// back as 255, the white of the paper.
std::vector<int> bottom_row(const PdfBuilder& file, int count) {
  const Picture picture = render(file);
  std::vector<int> row(count);
  for (int x = 0; x < count; ++x) row[x] = picture.at(x, 0).red;
  return row;
}

// A checkerboard of single pixels, with one flaw that tells its turns and mirror images apart.
bool is_white_square(int x, int y) { return (x + y) % 2 == 1 || (x == 2 && y == 0); }

PdfBuilder checkerboard_scan(int width, int height, std::string_view content, std::string_view page_entries) {
  // Each row starts on a new byte, so 2550 one-bit pixels take 319 bytes, with two bits unused.
  const std::size_t stride = (width + 7) / 8;
  Bytes bits;
  // The first bit of a byte is its leftmost pixel. 0x55 makes odd columns white on even rows, and
  // 0xAA makes even columns white on odd rows, as is_white_square() expects.
  for (int y = 0; y < height; ++y) bits.insert(bits.end(), stride, y % 2 == 0 ? 0x55 : 0xAA);
  // Bit 0x20 is column 2 of the first row, which would otherwise be black.
  bits[0] |= 0x20;
  return page(content, image_resources, page_entries)
      .stream(5, image(width, height, "/ColorSpace /DeviceGray /BitsPerComponent 1"), bits);
}

TEST(Images, AScanAtItsOwnResolutionComesBackBitForBit) {
  constexpr int width = 2550;
  constexpr int height = 3300;
  for (int turns = 0; turns < 4; ++turns) {
    const Picture picture =
        render(checkerboard_scan(width, height, "612 0 0 792 0 0 cm /I Do",
                                 fmt::format("/MediaBox [0 0 612 792] /Rotate {}", 90 * turns)),
               at_dpi(300));
    ASSERT_EQ(picture.width, turns % 2 == 0 ? width : height);
    ASSERT_EQ(picture.height, turns % 2 == 0 ? height : width);
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Indexing this table by the number of turns gives the place of a scan pixel after
        // clockwise quarter turns. For one turn the indices are 3 and 0, so (x, y) is looked for
        // at (height - 1 - y, x), and the top left corner moves to the top right.
        const int turned[] = {x, y, width - 1 - x, height - 1 - y};
        const Color color = picture.pixel(turned[(4 - turns) % 4], turned[(5 - turns) % 4]);
        wrong += color != (is_white_square(x, y) ? white : black);
      }
    }
    EXPECT_EQ(wrong, 0) << turns;
  }
}

TEST(Images, AFineScanUnderAPageSizedClipFitsTheUsualLimits) {
  const Picture picture =
      render(checkerboard_scan(4960, 7016, "0 0 595.2 841.92 re W n 595.2 0 0 841.92 0 0 cm /I Do",
                               "/MediaBox [0 0 595.2 841.92]"),
             at_dpi(600), {{.pool = std::make_shared<WorkingMemoryPool>(640'000'000)}});
  // 595.2 points at 600 dpi are exactly 4960 pixels, and 841.92 are 7016. The last pixel has the
  // even sum 4959 + 7015 and so is black, which shows that nothing has slipped by the far corner.
  EXPECT_EQ(picture.pixel(4959, 7015), black);
  EXPECT_EQ(picture.pixel(4958, 7015), white);
}

TEST(Images, AnImageCoversEveryPixelThatItTouches) {
  // From 0.5 to 2.5 the image touches three columns, and from 0.5 to 3.5 four rows, which makes 12
  // pixels.
  EXPECT_EQ(render(gray_image("2 0 0 3 0.5 0.5", 1, {0})).ink(), 12);
  // An overlap of a thousandth of a pixel on either side does not count, so the image stays two
  // columns wide instead of four.
  EXPECT_EQ(render(gray_image("2.002 0 0 3 0.999 1", 1, {0})).ink(), 6);
  // An image much smaller than a pixel still marks one, but the one below with a width of exactly
  // zero marks none.
  EXPECT_EQ(render(gray_image("0.001 0 0 0.001 7 7", 1, {0})).ink(), 1);
  EXPECT_EQ(render(gray_image("0 0.001 -20 0 50 7", 1, {0})).ink(), 20);
  EXPECT_EQ(render(gray_image("0 0 0 9 7 7", 1, {0})).ink(), 0);
  EXPECT_EQ(render(gray_image("9 0 0 9 -20 7", 1, {0})).ink(), 0);
  EXPECT_EQ(error_of(render_file(gray_image("9999 9999 -9999 9999 0 0", 1, {0}))),
            "image is drawn too large");
}

TEST(Images, Scaling) {
  // Shrinking averages the samples under each pixel: (10 + 20 + 61) / 3 gives 30. The next case
  // drops its fraction, as 403 / 4 is 100.75 and comes out as 100.
  EXPECT_THAT(bottom_row(gray_image("2 0 0 1 0 0", 6, {255, 255, 255, 10, 20, 61}), 2), ElementsAre(255, 30));
  EXPECT_THAT(bottom_row(gray_image("1 0 0 1 0 0", 2, {0, 100, 200, 103}), 1), ElementsAre(100));
  // At twice the size the pixel between two samples is their mean, and the last sample is repeated
  // because it has no neighbour to blend with. At four times the size samples are repeated
  // instead, unless the image asks for interpolation.
  EXPECT_THAT(bottom_row(gray_image("4 0 0 1 0 0", 2, {0, 200}), 4), ElementsAre(0, 100, 200, 200));
  EXPECT_THAT(bottom_row(gray_image("4 0 0 1 -1 0", 2, {0, 200}), 4), ElementsAre(100, 200, 200, 255));
  EXPECT_THAT(bottom_row(gray_image("8 0 0 1 0 0", 2, {0, 200}), 6), ElementsAre(0, 0, 0, 0, 200, 200));
  EXPECT_THAT(bottom_row(gray_image("8 0 0 1 0 0", 2, {0, 200}, "/Interpolate true"), 6),
              ElementsAre(0, 50, 100, 150, 200, 200));
  // Four pixels share three samples without blending, and the spare pixel goes to the last sample.
  EXPECT_THAT(bottom_row(gray_image("4 0 0 9 0 0", 3, {10, 20, 30}), 4), ElementsAre(10, 20, 30, 30));
  // The page cuts off the lowest two of six pixel rows. The lowest one left lies midway between
  // the second and third sample rows, so its first pixel is (0 + 100) / 2 = 50.
  EXPECT_THAT(bottom_row(gray_image("4 0 0 6 0 -2", 2, {9, 9, 0, 200, 100, 100}), 3),
              ElementsAre(50, 100, 150));
  EXPECT_EQ(render(gray_image("97 0 0 89 0 0", 30, Bytes(900, 255))).ink(), 0);
}

TEST(Images, MirrorsAndTurns) {
  const Bytes samples{10, 20, 30, 40};
  EXPECT_THAT(bottom_row(gray_image("2 0 0 2 0 0", 2, samples), 3), ElementsAre(30, 40, 255));
  EXPECT_THAT(bottom_row(gray_image("2 0 0 -2 0 2", 2, samples), 3), ElementsAre(10, 20, 255));
  // Half of the flipped image lies below the page, so the row in view is the last sample row and
  // not the first.
  EXPECT_THAT(bottom_row(gray_image("2 0 0 -2 0 1", 2, samples), 3), ElementsAre(30, 40, 255));
  EXPECT_THAT(bottom_row(gray_image("-2 0 0 2 2 0", 2, samples), 3), ElementsAre(40, 30, 255));
  EXPECT_THAT(bottom_row(gray_image("0 2 -2 0 2 0", 2, samples), 3), ElementsAre(10, 30, 255));

  const Picture diamond = render(gray_image("30 30 -30 30 50 20", 2, samples));
  // The matrix sends (u, v) to (30u - 30v + 50, 30u + 30v + 20). The centre of the first sample,
  // (0.25, 0.75), lands at (35, 50).
  EXPECT_EQ(diamond.at(35, 50), gray(10));
  EXPECT_EQ(diamond.at(50, 65), gray(20));
  EXPECT_EQ(diamond.at(50, 35), gray(30));
  EXPECT_EQ(diamond.at(65, 50), gray(40));
  EXPECT_EQ(diamond.at(25, 25), white);

  // The edges of a scan that is barely askew must not run on beyond its corners.
  EXPECT_NEAR(render(gray_image("40 0.1 -0.1 40 30.2 30.2", 1, {0})).ink(), 1600, 90);
}

TEST(Images, StencilsPaintTheFillColour) {
  const auto stencil = [](std::string_view content) {
    // In a stencil the zero bits paint, so this one covers the first three of its eight columns.
    return page(content, image_resources).stream(5, image(8, 1, "/ImageMask true"), Bytes{0b0001'1111});
  };
  const Picture picture =
      render(stencil("8 0 0 1 0 0 cm 1 0 0 rg /I Do 0 0 1 rg 1 0 0 1 0 1 cm /I Do 0 g /I Do"));
  EXPECT_EQ(picture.at(2, 0), red);
  EXPECT_EQ(picture.at(3, 0), white);
  EXPECT_EQ(picture.at(2, 1), black);
  // At half size the second pixel takes one painted and one bare column, and so is half covered.
  EXPECT_THAT(bottom_row(stencil("4 0 0 1 0 0 cm /I Do"), 3), ElementsAre(0, 128, 255));
  EXPECT_FALSE(render_file(stencil("/Pattern cs /I Do")));
}

TEST(Images, Masks) {
  const auto masked = [](std::string_view key, const std::string& mask, const Bytes& samples) {
    return gray_image("4 0 0 1 0 0", 4, {0, 0, 0, 0}, fmt::format("{} 6 0 R", key)).stream(6, mask, samples);
  };
  // A clear bit keeps the image and a set bit hides it. In the next case the bit pairs 00, 01, 11
  // and 00 give full, half, no and full cover.
  EXPECT_THAT(bottom_row(masked("/Mask", image(2, 1, "/ImageMask true"), {0x40}), 4),
              ElementsAre(0, 0, 255, 255));
  EXPECT_THAT(bottom_row(masked("/Mask", image(8, 1, "/ImageMask true"), {0b0001'1100}), 4),
              ElementsAre(0, 128, 255, 0));
  // The mask is blended as it grows to 255, 155, 55, 55. Black at those opacities over white
  // leaves 0, 100, 200 and 200.
  EXPECT_THAT(bottom_row(masked("/SMask", image(2, 1, gray_samples), {255, 55}), 4),
              ElementsAre(0, 100, 200, 200));
  EXPECT_THAT(bottom_row(gray_image("3 0 0 1 0 0", 3, {9, 50, 90}, "/Mask [40 60]"), 3),
              ElementsAre(9, 255, 90));
}

TEST(Images, ARepeatedImageIsNotDecodedEachTime) {
  std::string content = "9 0 0 9 0 0 cm";
  for (int i = 0; i < 20; ++i) content += " /I Do";
  const PdfBuilder file =
      page(content, image_resources)
          .stream(5, image(100, 100, fmt::format("{}/Filter /ASCIIHexDecode", gray_samples)),
                  hex_encode_lower(Bytes(10'000)));
  // Decoding the 10,000 bytes for each of the 20 draws would take 200,000, twice the limit.
  EXPECT_EQ(render(file, at_dpi(), {{.decoded_bytes = 100'000}}).ink(), 81);
}

TEST(Images, TextThatCannotBeDrawnFailsThePageUnlessAnOpaqueImageHidesIt) {
  const auto render_over_text = [](std::string_view content) {
    return render_file(
        page(fmt::format("BT /F 5 Tf 40 40 Td (text) Tj ET {}", content),
             "/Font << /F << /Subtype /TrueType /BaseFont /Absent >> >> "
             "/XObject << /Scan 5 0 R /Keyed 6 0 R /Stencil 7 0 R /Group 8 0 R >> "
             "/ExtGState << /Half << /ca 0.5 >> /Darken << /BM /Darken >> >>")
            .stream(5, "/Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", "a")
            .stream(6,
                    "/Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Mask "
                    "[97 97]",
                    "a")
            .stream(7, "/Subtype /Image /Width 1 /Height 1 /ImageMask true", "\xFF")
            .stream(8, "/Subtype /Form /BBox [0 0 1 1] /Group << /S /Transparency >>", "/Scan Do"));
  };
  // The text starts at (40, 40), and a failure to draw it is forgiven once a later opaque image
  // covers the place.
  EXPECT_OK(render_over_text("100 0 0 100 0 0 cm /Scan Do"));
  EXPECT_OK(render_over_text("20 20 60 60 re W n 0 100 -100 0 100 0 cm /Scan Do"));
  // Each of these leaves the text at least partly in view: the cover is missing, too narrow,
  // see-through, blended or clipped to a triangle, or the text comes after it.
  for (const char* content :
       {"", "45 0 0 100 0 0 cm /Scan Do", "100 0 0 100 0 0 cm /Keyed Do", "100 0 0 100 0 0 cm /Stencil Do",
        "100 0 0 100 0 0 cm /Half gs /Scan Do", "100 0 0 100 0 0 cm /Darken gs /Scan Do",
        "100 0 0 100 0 0 cm /Half gs /Group Do", "0 0 m 100 0 l 100 100 l W n 100 0 0 100 0 0 cm /Scan Do",
        "q 100 0 0 100 0 0 cm /Scan Do Q BT 40 40 Td (more) Tj ET"}) {
    EXPECT_EQ(error_of(render_over_text(content)), "cannot draw font 'Absent': the font is not embedded")
        << content;
  }
}

}  // namespace
}  // namespace vexa::test
