/*
 * Checks three steps that prepare a page image: evening out the background, removing lone specks
 * and turning the page level. Most images are tiny and made by gray_image, so the expected bytes
 * can be worked out by hand. One test instead draws a page of text and lets the engine measure its
 * tilt before and after the turn. The last test runs the three steps through one function type and
 * holds them to the same rules on layout, size and stopping.
 */
#include "ocr/searchable/preprocess/preprocess.h"

#include <cmath>

#include <numbers>

#include "edited_pdf.h"
#include "ocr/engine/prepared_engine.h"
#include "ocr/request/builtin_models.h"
#include "ocr/searchable/preprocess/samples.h"
#include "support/text_page.h"

namespace vexa::ocr {
namespace {

using test::must;
using testing::ElementsAre;

// Calls value_at with the column first and the row second, both unsigned. Pixels lie row by row,
// so index 23 at a width of 10 is column 3 of row 2.
Image gray_image(ImageSize size, auto value_at) {
  Image image = Image::blank(size, PixelLayout::gray);
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = value_at(i % size.width, i / size.width);
  return image;
}

TEST(Background, DividesByTheNinetiethPercentile) {
  // Fills the first dark_pixels of 100 pixels with the dark value and returns the first pixel
  // after the step. The last pixel is paper in each call and must come out as 255.
  const auto first_pixel = [](std::size_t dark_pixels, int dark, int paper) {
    const Image image =
        gray_image({10, 10}, [&](auto x, auto y) { return 10 * y + x < dark_pixels ? dark : paper; });
    const Image result = must(normalize_background(image, 300, {}));
    EXPECT_EQ(result.pixels.back(), 255);
    return result.pixels.front();
  };
  // With 89 dark pixels the 90th lowest value is the paper, 200, so 100 becomes 100 * 255 / 200 =
  // 127.5, rounded to 128.
  EXPECT_EQ(first_pixel(89, 100, 200), 128);
  // One more dark pixel makes 100 the percentile itself, and what matches the background turns
  // white.
  EXPECT_EQ(first_pixel(90, 100, 200), 255);
  // Here the percentile is 0, so this case covers a background that cannot be divided by: black
  // must stay black.
  EXPECT_EQ(first_pixel(99, 0, 1), 0);
}

TEST(Background, BlendsBetweenTileCentres) {
  // Tiles of 16 pixels with paper of 100 and 200, and a line of 50 across them.
  const auto shade = [](auto along, auto across) { return across == 0 ? 50 : along < 16 ? 100 : 200; };
  const Bytes wide = must(normalize_background(gray_image({32, 16}, shade), 20, {})).pixels;
  // The tile centres lie at 8 and 24. Up to the first the background is 100, which gives 128;
  // halfway, at 16, it is 150 and gives 50 * 255 / 150 = 85; from the second on it is 200 and
  // gives 64.
  EXPECT_THAT((Bytes{wide[0], wide[8], wide[16], wide[24], wide[31]}), ElementsAre(128, 128, 85, 64, 64));
  const Bytes tall =
      must(normalize_background(gray_image({16, 32}, [&](auto x, auto y) { return shade(y, x); }), 20, {}))
          .pixels;
  // The tall image is the wide one with its axes swapped, so its first column must equal the first
  // row of the other.
  for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(tall[16 * i], wide[i]);
}

TEST(Specks, OnlyLoneDarkPixelsInsideTheBorderGo) {
  const auto drawn = [](std::vector<std::string_view> rows) {
    // The two values sit on either side of the limit: 127 counts as dark and 128 does not.
    return gray_image({9, 5}, [&](auto x, auto y) { return rows[y][x] == '#' ? 127 : 128; });
  };
  // The dots at column 3 of row 1 and column 1 of row 3 go. Dark neighbours save the others
  // inside, even when they touch only at a corner, and the two in the image's corners lie on the
  // border.
  EXPECT_EQ(must(remove_specks(drawn({"#........", "...#..#..", ".......#.", ".#..##...", "........#"}), {}))
                .pixels,
            drawn({"#........", "......#..", ".......#.", "....##...", "........#"}).pixels);

  Image color{{3, 3}, PixelLayout::rgb, Bytes(27, 255)};
  color.pixels[0] = 200;
  color.pixels[25] = 230;
  // Byte 14 is the blue of the centre pixel, so one dark channel is enough to make a speck. The
  // fill takes the lowest neighbouring value of each channel separately: 200 for red, 230 for
  // green and 255 for blue.
  color.pixels[14] = 0;
  const Bytes cleaned = must(remove_specks(color, {})).pixels;
  EXPECT_THAT(std::vector(&cleaned[12], &cleaned[15]), ElementsAre(200, 230, 255));
}

TEST(Deskew, TurnsAboutTheCentreOverWhite) {
  const Image image{{3, 3}, PixelLayout::gray, {1, 2, 3, 4, 5, 6, 7, 8, 9}};
  // A positive angle turns the picture counterclockwise: the right column 3, 6, 9 becomes the top
  // row.
  EXPECT_THAT(must(deskew_page_image(image, std::numbers::pi / 2, {})).pixels,
              ElementsAre(3, 6, 9, 2, 5, 8, 1, 4, 7));
  // At 45 degrees a corner lies 0.414 of a pixel outside.
  const Image black = Image::blank({3, 3}, PixelLayout::gray);
  // The part that lies outside is blended with white, and 0.414 * 255 gives 106. The middles of
  // the sides land inside and stay black.
  EXPECT_THAT(must(deskew_page_image(black, std::numbers::pi / 4, {})).pixels,
              ElementsAre(106, 0, 106, 0, 0, 0, 106, 0, 106));
  const Image clear = Image::blank({3, 3}, PixelLayout::rgba);
  // Below 0.0001 radians the image comes back as it was, alpha included; from there on it is
  // redrawn and loses its alpha.
  EXPECT_EQ(must(deskew_page_image(clear, 0.00009F, {})).layout, PixelLayout::rgba);
  EXPECT_EQ(must(deskew_page_image(clear, 0.0001F, {})).layout, PixelLayout::rgb);
}

TEST(Deskew, LevelsWhatTheEngineMeasures) {
  constexpr double degree = std::numbers::pi / 180;
  const EngineRequest request{.dpi = 300, .language = "eng", .model = builtin_english_model()};
  const test::TextPage page{.lines = std::vector<std::string>(10, "The quick brown fox jumps over the dog"),
                            .degrees = 3};
  const Image skewed = convert_image(must(decode_image(test::draw_png(page))), PixelLayout::gray);
  const float angle = must(detect_deskew_angle(skewed.view(), request));
  // Only the size of the angle is checked here. The second measurement below settles the sign,
  // since a turn the wrong way would leave about 6 degrees.
  ASSERT_NEAR(std::abs(angle), 3 * degree, 0.3 * degree);
  const Image level = must(deskew_page_image(skewed, angle, {}));
  EXPECT_NEAR(must(detect_deskew_angle(level.view(), request)), 0, 0.3 * degree);
}

TEST(Preprocess, EachStepTreatsGrayAsItDoesRgbAndCanBeStopped) {
  using Step = Result<Image> (*)(Image, const StopTest&);
  const Step steps[] = {
      remove_specks,
      [](Image image, const StopTest& stop) { return normalize_background(std::move(image), 72, stop); },
      [](Image image, const StopTest& stop) { return deskew_page_image(std::move(image), 0.05F, stop); }};
  // The values run from 110 to 248, which puts some on each side of the dark limit of 128 and
  // gives each step something to change.
  const Image gray =
      gray_image({301, 233}, [](auto x, auto y) { return 110 + (x * x + 7 * y * y + x * y) % 139; });
  for (const Step step : steps) {
    const Image result = must(step(gray, {}));
    EXPECT_EQ(result.layout, PixelLayout::gray);
    // Without this, a step that did nothing would pass the comparison of layouts below.
    EXPECT_NE(result.pixels, gray.pixels);
    EXPECT_EQ(must(step(convert_image(gray, PixelLayout::rgba), {})).pixels,
              convert_image(result, PixelLayout::rgb).pixels);
    EXPECT_EQ(test::error_of(step(gray, test::stop_after(0))), "stopped");
    // An image this narrow has no pixel inside its border, and must still keep its size.
    EXPECT_EQ(must(step(Image::blank({1, 2}, PixelLayout::gray), {})).size, (ImageSize{1, 2}));
  }
}

}  // namespace
}  // namespace vexa::ocr
