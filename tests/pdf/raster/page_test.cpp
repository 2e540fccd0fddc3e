// The size and the placing of a page, its files, and its limits.
#include "pdf/raster/postscript_page.h"
#include "rendered_page.h"

namespace vexa::test {
namespace {

using pdf::PageFormat;
using pdf::PageOutputOptions;

PageOutputOptions as_format(PageFormat format, bool transparent = false) {
  PageOutputOptions options = at_dpi();
  options.format = format;
  options.transparent = transparent;
  return options;
}

TEST(Page, SizeAndPlacing) {
  struct Case {
    std::string entries;
    PageOutputOptions options;  // At 150 dots per inch unless they say otherwise.
    std::pair<int, int> size;
    std::pair<int, int> mark;  // The pixel of the point (13, 25).
  };
  const std::string box = "/MediaBox [0 0 72 144] ";
  // The mark is the middle of a small square, so its pixel shows scale, turn and origin together.
  // In the first case 13 * 150 / 72 = 27.08 gives column 27, and 300 - 52.08 = 247.92 gives row
  // 247. Turns are taken modulo 360, and 45 degrees is ignored. A crop box is first cut to the
  // media box, so its height runs from 0 to 72. Sizes round up, as 144.5 does to 145.
  const Case cases[] = {
      {box, {}, {150, 300}, {27, 247}},
      {box + "/Rotate 450", {}, {300, 150}, {52, 27}},
      {box + "/Rotate 180", {}, {150, 300}, {122, 52}},
      {box + "/Rotate -90", {}, {300, 150}, {247, 122}},
      {box + "/Rotate 45", {}, {150, 300}, {27, 247}},
      {box + "/UserUnit 2", at_dpi(), {144, 288}, {26, 238}},
      {"/MediaBox [82 164 10 20]", at_dpi(), {72, 144}, {3, 139}},
      {"/MediaBox [0 0 9]", at_dpi(), {100, 100}, {13, 75}},
      {box + "/CropBox [10 -9 46 72]", {.use_cropbox = true}, {75, 150}, {6, 97}},
      {box + "/CropBox [10 -9 46 72]", {}, {150, 300}, {27, 247}},
      {box, {.scale_to = 289}, {145, 289}, {26, 238}},
      {box, {.scale_to_x = 144, .scale_to_y = -1}, {144, 288}, {26, 238}},
      {box, {.scale_to_y = 144}, {150, 144}, {27, 119}},
      {box + "/Rotate 90", {.scale_to_x = 144}, {300, 144}, {52, 26}},
      {box + "/Rotate 90",
       {.scale_to_x = 144, .scale_dimension_before_rotation = true},
       {144, 150},
       {25, 27}},
      {box, {.crop_x = 20, .crop_y = 200, .crop_width = 30, .crop_height = 999}, {30, 100}, {7, 47}},
      {box, {.crop_x = -10}, {160, 300}, {37, 247}},
      // 213 pixels at 300 dpi, which 51.12 as read and times 300 / 72 overshoots by a rounding error.
      {"/MediaBox [0 0 51.12 51.13]", at_dpi(300), {213, 214}, {54, 109}},
  };
  for (const auto& [entries, options, size, mark] : cases) {
    const Picture picture = render(page("12 24 2 2 re f", "", entries), options);
    // The size must match before a pixel is read, since the mark could lie outside a smaller
    // picture.
    ASSERT_EQ(std::pair(picture.width, picture.height), size) << entries;
    EXPECT_EQ(picture.pixel(mark.first, mark.second), black) << entries;
  }
}

TEST(Page, NothingIsPaintedBeforeThePageBegins) {
  PageOutputOptions options = at_dpi();
  options.crop_x = -10;
  options.crop_y = -5;
  // The negative crop adds 10 columns and 5 rows in front of the page. The fill reaches over them,
  // yet they stay bare.
  EXPECT_EQ(render(page("-99 -99 300 300 re f"), options).ink(), 100 * 100);
}

TEST(Page, AnnotationsCanBeHidden) {
  const PdfBuilder file =
      page("0 0 1 1 re W n", "", "/Annots [<< /Subtype /Stamp /Rect [10 10 30 30] /AP << /N 5 0 R >> >>]")
          .stream(5, "/Subtype /Form /BBox [0 0 1 1]", "0 0 1 1 re f");
  PageOutputOptions options = at_dpi();
  EXPECT_EQ(render(file, options).ink(), 400);
  options.hide_annotations = true;
  EXPECT_EQ(render(file, options).ink(), 0);
}

TEST(Page, PostScriptHoldsTheSamplesOnWhitePaper) {
  const PdfBuilder file = page("1 0 0 rg 0 0 1 1 re f", "", "/MediaBox [0 0 2 1]");
  // Each pixel is three bytes in hex, here one red and one white. The ps file is this same body
  // behind a line that sets the page size.
  const std::string body =
      "gsave\n2 1 scale\n2 1 8 [2 0 0 -1 0 1]\n{currentfile 3 string readhexstring pop} false 3 colorimage\n"
      "ff0000ffffff\ngrestore\nshowpage\n";
  EXPECT_EQ(as_text(must(render_file(file, as_format(PageFormat::eps)))), body);
  EXPECT_EQ(as_text(must(render_file(file, as_format(PageFormat::ps, true)))),
            "<< /PageSize [2 1] >> setpagedevice\n" + body);

  // The writer takes four bytes for a pixel, with alpha last.
  const Bytes pixels{255, 0, 0, 255, 255, 255, 255, 255};
  const auto write = [&](double resolution, std::uint64_t limit) {
    return write_postscript_page({2, 1, pixels}, pdf::PostScriptKind::encapsulated, {resolution, resolution},
                                 limit);
  };
  // The limit is inclusive: a file of exactly that many bytes passes, and one byte less fails.
  EXPECT_OK(write(72, body.size()));
  EXPECT_FALSE(write(72, body.size() - 1));
  // At 100 pixels per inch, 2 pixels are 2 * 72 / 100 = 1.44 points wide.
  EXPECT_THAT(std::string(as_text(must(write(100, unlimited)))),
              testing::StartsWith("gsave\n1.44 0.72 scale\n"));
  // Dividing by so small a resolution overflows a double to infinity.
  EXPECT_EQ(error_of(write(1e-320, unlimited)), "page size is not finite");
}

TEST(Page, OnlyFilesWithAlphaGoWithoutPaper) {
  const PdfBuilder file =
      page("/G gs 1 0 0 rg 0 0 1 1 re f", "/ExtGState << /G << /ca 0.5 >> >>", "/MediaBox [0 0 2 1]");
  const Bytes tiff = must(render_file(file, as_format(PageFormat::tiff, true)));
  // Half of red is stored as 128 with alpha 128, and the bare pixel after it is zero throughout.
  EXPECT_FALSE(std::ranges::search(tiff, Bytes{128, 0, 0, 128, 0, 0, 0, 0}).empty());  // Premultiplied.
  // This format has no alpha, so asking for transparency still gives white paper.
  EXPECT_EQ(render(file, as_format(PageFormat::ppm, true)).at(1, 0), white);
}

TEST(Page, TheByteLimitBoundsPixelsAndWork) {
  PageOutputOptions options = at_dpi();
  // 100 by 100 pixels at four bytes each fill this limit exactly, so the page passes here and
  // fails below with one byte less.
  options.output_byte_limit = 40'000;
  std::string fills;
  for (int i = 0; i < 15; ++i) fills += "0 0 100 100 re f ";
  // Fifteen fills of the whole page stay within the work that this limit allows, and the sixteenth
  // goes beyond it.
  EXPECT_OK(render_file(page(fills), options));
  EXPECT_EQ(error_of(render_file(page(fills + "0 0 100 100 re f"), options)), "painting work limit exceeded");
  options.output_byte_limit = 39'999;
  EXPECT_EQ(error_of(render_file(page(""), options)), "page exceeds the byte limit");
  // An empty page has no side from which a scale could be worked out.
  EXPECT_EQ(error_of(render_file(page("", "", "/MediaBox [0 0 0 0]"), {.scale_to = 9})), "invalid page size");
}

TEST(Page, ThePointsOfCurvesAreChargedToWorkingMemory) {
  std::string content = "0 0 m ";
  // Curves this large flatten into a great many points. The path ends in n, so the memory is used
  // up by building it and not by painting.
  for (int i = 0; i < 100; ++i) content += "90000000 0 0 90000000 1 1 c 0 90000000 90000000 0 0 0 c ";
  const auto pool = std::make_shared<WorkingMemoryPool>(8 << 20);
  EXPECT_FALSE(render_file(page(content + "n"), at_dpi(), {{.pool = pool}}));
  EXPECT_TRUE(pool->exhausted());
  // A failed page must give back all that it charged, or a shared pool would stay full for later
  // pages.
  EXPECT_EQ(pool->charged(), 0U);
}

TEST(Page, OneLongOperationCanBeStopped) {
  const std::string resources = R"(/Shading << /S << /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 99 0]
      /Function << /FunctionType 2 /Domain [0 1] /N 1 >> >> >>)";
  for (const std::string_view content :
       {"0 0 100 100 re f", "/S sh", "99 0 0 99 0 0 cm BI /W 1 /H 1 /IM true /F /AHx ID 00> EI"}) {
    int polls = 0;
    // The first 19 polls succeed, so the failure has to come from a check made well into the work.
    // At 1440 dpi the page is 2000 pixels square, which leaves a single operation room for that
    // many.
    const StopTest stop([&]() -> Status { return ++polls < 20 ? Status{} : fail("stopped"); });
    // Were painting not stopped, the open clip would be the failure.
    const PdfBuilder file = page(fmt::format("{} W", content), resources);
    EXPECT_EQ(error_of(render_file(file, at_dpi(1440), {{.stop = stop}})), "stopped") << content;
  }
}

}  // namespace
}  // namespace vexa::test
