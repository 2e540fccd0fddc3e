/*
 * Renders small pages as SVG and checks them in two ways: by their look, against the PNG raster of
 * the same page, and by their exact text or error. All pages share one set of resources, and
 * render adds the objects these refer to by number, then picks the SVG or the raster renderer by
 * the requested format. expect_same_picture calls it twice with the same content, and an external
 * viewer draws the SVG in between.
 */
#include "pdf/svg/svg_page.h"

#include "ocr/image/image_file.h"
#include "pdf/raster/page_renderer.h"
#include "support/host.h"
#include "support/pdf_builder.h"
#include "support/results.h"

namespace vexa::pdf {
namespace {

using test::error_of;
using test::must;
using test::PdfBuilder;
using testing::HasSubstr;
using testing::Not;

// The numbers must match the objects that render adds: 5 is the isolated form, 6 the same form
// with an open group, 7 the source of the soft mask, 8 the image and 9 the colour function.
constexpr std::string_view resources = R"(/Resources <<
  /Font << /F << /Subtype /Type1 /BaseFont /Times-Bold >> >>
  /Pattern << /P 5 0 R >>
  /XObject << /Isolated 5 0 R /Open 6 0 R /Picture 8 0 R >>
  /ExtGState << /Half << /ca 0.5 >> /Multiply << /BM /Multiply >>
    /Luminosity << /SMask << /S /Luminosity /G 7 0 R >> >> >>
  /Shading <<
    /Axial << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [20 0 80 30] /Extend [true false] /BBox [5 5 95 95]
      /Function << /FunctionType 3 /Domain [0 1] /Bounds [0.3] /Encode [0 1 0 1] /Functions [9 0 R 9 0 R] >> >>
    /Radial << /ShadingType 3 /ColorSpace /DeviceRGB /Coords [0 0 0 0 0 9] /Function 9 0 R >> >> >>)";

Result<Bytes> render(std::string_view content, const PageOutputOptions& options,
                     std::string_view page_entries = "") {
  // The group dictionary is left open on purpose. Each stream below closes it, with or without /I
  // true before the brackets.
  const std::string_view form = "/Subtype /Form /BBox [0 0 70 70] /Group << /S /Transparency";
  const std::string_view squares = "1 0 0 rg 10 10 40 40 re f /Half gs 0 0 1 rg 30 30 60 60 re f";
  auto document =
      PdfBuilder::one_page(content, fmt::format("{} {}", resources, page_entries))
          .stream(5, fmt::format("{} /I true >>", form), squares)
          .stream(6, fmt::format("{} >>", form), squares)
          .stream(7, fmt::format("{} /I true >>", form), "0 1 0 rg 0 0 40 99 re f 1 g 40 0 20 50 re f")
          .stream(8,
                  "/Subtype /Image /Width 40 /Height 40 /BitsPerComponent 8 /ColorSpace /DeviceGray /SMask "
                  "10 0 R",
                  std::string(400, '\x20') + std::string(1200, '\xC0'))
          .object(9, "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0.5 1] /N 2 >>")
          .stream(10, "/Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray",
                  "\xA0")
          .open();
  FontCache fonts;
  // Both renderers take the same arguments, so the format alone decides and everything else about
  // the two pages is equal.
  const auto render_page = options.format == PageFormat::svg ? render_page_svg : render_page_raster;
  return render_page(document, fonts, must(collect_pages(document)), 0, options);
}

std::string svg_of(std::string_view content) {
  return std::string(
      as_text(must(render(content, {.resolution_x = 72, .resolution_y = 72, .format = PageFormat::svg}))));
}

ocr::Image pixels_of(ByteView png) {
  return ocr::convert_image(must(ocr::decode_image(png, {})), ocr::PixelLayout::rgb);
}

// Edges are anti-aliased otherwise, so a few samples may be far off.
void expect_same_picture(std::string_view content, std::string_view page_entries = "") {
  SCOPED_TRACE(fmt::format("{} {}", content, page_entries));
  // At 288 dots per inch a point is four pixels, so smoothed edges make up only a small share of
  // the marked area.
  PageOutputOptions options{
      .resolution_x = 288, .resolution_y = 288, .format = PageFormat::svg, .use_cropbox = true};
  const test::ScratchDirectory scratch;
  const std::string file = scratch.add("page.svg", must(render(content, options, page_entries)));
  const auto drawn = test::run_program(fmt::format("xmllint --noout {0} && rsvg-convert {0}", file));
  // Ends the check here, because the output of a failed viewer could not be decoded as a picture.
  // The function returns void, as ASSERT requires.
  ASSERT_EQ(drawn.status, 0);
  // From here on the same options ask for the raster. The SVG has to be made before this change.
  options.format = PageFormat::png;
  const ocr::Image theirs = pixels_of(as_bytes(drawn.output));
  const ocr::Image ours = pixels_of(must(render(content, options, page_entries)));
  // The loop below indexes both pictures by the same position and needs them to be equally large.
  ASSERT_EQ(theirs.size, ours.size);

  std::size_t marked = 0;
  std::size_t different = 0;
  for (std::size_t i = 0; i < ours.pixels.size(); ++i) {
    marked += ours.pixels[i] != 255 ? 1 : 0;
    different += std::abs(ours.pixels[i] - theirs.pixels[i]) > 40 ? 1 : 0;
  }
  // Fewer than one in twenty of the marked samples may differ by more than 40: with 40000 marked,
  // at most 1999. On a blank page the bound is 0 and the check fails, so an empty page cannot
  // pass.
  EXPECT_LT(different, marked / 20);
}

TEST(SvgPage, LooksLikeTheRasterInAnIndependentRenderer) {
  // The thin line lies at 50.125 * 4 = 200.5 pixels, the middle of a pixel row, so it fills that
  // row instead of being smeared over two. /Open Do takes the path through the picture fallback,
  // which has to look right too.
  for (const char* content :
       {"0 1 1 0 k 10 10 80 80 re 30 30 m 70 30 70 70 v 30 90 30 70 y f*",
        "9 w 1 J 1 j [12 14] 0 d 10 10 m 90 20 l 50 90 l s", "0 w 0 50.125 m 100 50.125 l S",
        "BT /F 70 Tf 5 20 Td 0 0 1 rg 2 Tr (Ag) Tj ET",
        "BT /F 90 Tf 5 20 Td 7 Tr (W) Tj ET 0 0 60 60 re W n 0 0 99 99 re f", "/Axial sh",
        "/Luminosity gs 0 0 99 99 re f",
        "1 1 0 rg 0 0 60 99 re f 9 9 80 80 re W n /Multiply gs 0 1 1 rg 30 0 70 60 re f",
        "/Half gs /Isolated Do", "0 1 0 rg 0 0 99 40 re f /Open Do",
        "q 0 60 -80 0 90 20 cm /Picture Do Q 40 0 0 9 0 0 cm 1 0 0 rg BI /W 8 /H 1 /IM true ID \x01 EI"}) {
    expect_same_picture(content);
  }
  for (const int rotation : {0, 90, 180, 270}) {
    expect_same_picture("20 30 m 90 30 l 20 60 l f",
                        fmt::format("/MediaBox [5 10 105 80] /CropBox [15 20 95 70] /Rotate {}", rotation));
  }
}

TEST(SvgPage, WritesExactTextWithinItsLimit) {
  const std::string content = "0 0 9 9 re W* n 1 0 0 rg 0 0 m 1.5 2 l h f";
  const std::string text = svg_of(content);
  // Compares the whole document, so any change in the output, even in spacing, must be made here
  // as well. The matrix turns the page upside down because y grows upwards in PDF and downwards in
  // SVG. The clip keeps the even-odd rule of W*, while the fill has the non-zero rule of f.
  EXPECT_EQ(
      text,
      R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">)svg"
      R"svg(<rect x="0" y="0" width="100" height="100" fill="white"/>)svg"
      R"svg(<g style="isolation:isolate" transform="matrix(1 0 0 -1 0 100)">)svg"
      R"svg(<defs><clipPath id="c0" clipPathUnits="userSpaceOnUse">)svg"
      R"svg(<path d="M0 0 L9 0 L9 9 L0 9 Z " clip-rule="evenodd"/></clipPath></defs><g clip-path="url(#c0)">)svg"
      R"svg(<path d="M0 0 L1.5 2 Z " fill="rgb(255,0,0)" fill-opacity="1" fill-rule="nonzero"/></g></g></svg>)svg"
      "\n");
  // The limit is inclusive: exactly the size of the text is enough, and one byte less fails.
  EXPECT_OK(render(content, {.format = PageFormat::svg, .output_byte_limit = text.size()}));
  EXPECT_FALSE(render(content, {.format = PageFormat::svg, .output_byte_limit = text.size() - 1}));
}

TEST(SvgPage, FallsBackToAPictureOnlyForTransparencyInAnOpenGroup) {
  // Both forms hold the same squares and set /Half inside, so only the isolation of the group
  // makes the difference.
  EXPECT_THAT(svg_of("/Open Do"),
              HasSubstr(R"(viewBox="0 0 100 100"><image width="100" height="100" href=)"));
  EXPECT_THAT(svg_of("/Isolated Do"), Not(HasSubstr("<image")));
}

TEST(SvgPage, FailsOnWhatItCannotWrite) {
  // The numbers in the content are finite, but 1e300 times 1e300 exceeds the range of a double,
  // once in a point and once in the matrix of an image. The last page ends after W without the
  // painting operator that would complete the clip.
  const std::pair<const char*, const char*> cases[] = {
      {"/Radial sh", "unsupported radial shading in SVG"},
      {"/Pattern cs /P scn", "unsupported pattern in SVG"},
      {"1e300 0 0 1e300 0 0 cm 1e300 0 m", "coordinate is not finite"},
      {"1e300 0 0 1 0 0 cm 1e300 0 0 1 0 0 cm /Picture Do", "coordinate is not finite"},
      {"0 0 9 9 re W", "unfinished clipping path or text"}};
  for (const auto& [content, error] : cases)
    EXPECT_EQ(error_of(render(content, {.format = PageFormat::svg})), error);
}

}  // namespace
}  // namespace vexa::pdf
