// Has an independent viewer draw our SVG, and compares what it shows with our raster of the same page.
#include "ocr/image/image_file.h"
#include "support/host.h"
#include "svg_fixture.h"

namespace vexa::test {
namespace {

using testing::HasSubstr;
using testing::Not;

constexpr std::string_view isolated = "/Group << /S /Transparency /I true >>";
// The squares overlap between 30 and 50. There a group painted as a whole looks different from two
// fills painted one by one.
constexpr std::string_view two_squares = "1 0 0 rg 0 0 50 50 re f 0 0 1 rg 30 30 70 70 re f";

ocr::Image pixels_of(ByteView png) {
  return ocr::convert_image(must(ocr::decode_image(png, {})), ocr::PixelLayout::rgb);
}

ocr::Image view(std::string_view document) {
  const ScratchDirectory directory;
  // With && a document that xmllint rejects does not reach the viewer, and the status is non-zero
  // if either program fails. The scratch directory has to outlive this call, because both programs
  // read the page from it.
  const ProgramOutput viewer = run_program(
      fmt::format("xmllint --noout {0} && rsvg-convert {0}", directory.add("page.svg", as_bytes(document))));
  if (viewer.status != 0) throw std::runtime_error("the SVG was not accepted");
  return pixels_of(as_bytes(viewer.output));
}

// The two smooth edges differently, so pixels are compared by the sums of small blocks.
int largest_difference(const Picture& first, const ocr::Image& second) {
  constexpr int block = 5;
  std::map<std::array<int, 3>, int> sums;
  for (int i = 0; i < std::ssize(first.samples); ++i) {
    // Samples lie three to a pixel, row by row. In a picture 200 pixels wide, sample 1234 is
    // channel 1 of pixel 411, at column 11 and row 2, so it adds to block 2, 0. Differences keep
    // their sign, so coverage that is merely spread differently within a block cancels out.
    const int pixel = i / 3;
    sums[{pixel % first.width / block, pixel / first.width / block, i % 3}] +=
        first.samples[i] - second.pixels.at(i);
  }
  int largest = 0;
  // The division drops the remainder: a sum of 624 gives 24, which the tolerance below allows, and
  // 625 gives 25, which it does not.
  for (const auto& [place, sum] : sums) largest = std::max(largest, std::abs(sum) / (block * block));
  return largest;
}

// Returns the SVG.
std::string expect_same_look(const PdfBuilder& file, const pdf::PageOutputOptions& options = at_dpi(144)) {
  constexpr int tolerance = 24;
  std::string document = svg(file, options);
  const Picture ours = render(file, options);
  const ocr::Image theirs = view(document);
  // Two blank pictures would agree, so the raster has to show something.
  EXPECT_GT(ours.ink(), 20);
  EXPECT_EQ(theirs.pixels.size(), ours.samples.size());
  EXPECT_LE(largest_difference(ours, theirs), tolerance) << document.substr(0, 1500);
  return document;
}

// A page written as one picture could match the raster without testing any outlines, so an image
// element counts as a failure here.
void expect_same_vectors(const PdfBuilder& file) {
  EXPECT_THAT(expect_same_look(file), Not(HasSubstr("<image")));
}

TEST(SvgAppearance, PathsAndClips) {
  // The first case draws a frame by the even-odd rule and then the same shape by the non-zero
  // rule, which fills the hole. In the last one f has used up the path, so W n finds none, and
  // both renderings must agree on what that does to the next fill.
  for (const char* content : {
           "10 10 40 40 re 20 20 20 20 re f* 0 1 1 0 k 55 55 40 40 re 65 65 20 20 re f",
           "0 0.5 0 rg 4 w 10 10 m 10 90 50 90 50 50 c 90 90 90 40 v 60 0 50 20 y h 90 5 80 30 v b",
           "2 0 0.5 1 0 0 cm 6 w 1 J 1 j [12 9] 3 d 5 10 m 20 80 l 30 10 l S",
           "0 w 10 10.25 m 90 10.25 l S 10 30 m 90 80 l S",
           "q 10 10 70 70 re 30 30 20 20 re W* n 0 0 m 99 0 l 0 99 l W n 0 0 99 99 re f Q 85 85 9 9 re f",
           "0 0 20 20 re f W n 0 0 100 100 re f",
       }) {
    expect_same_vectors(page(content));
  }
}

TEST(SvgAppearance, TextInEveryMode) {
  // Modes 4 to 7 add the letters to the clip, which takes effect at ET. The green bar painted
  // afterwards crosses the large letters and shows whether it did.
  for (int mode = 0; mode < 8; ++mode) {
    expect_same_vectors(page(
        fmt::format(
            "0 0 9 9 re f 0 0 1 RG BT /T 40 Tf {} Tr 5 50 Td (Sog) Tj /T 9 Tf 0 -20 Td (small one) Tj ET "
            "0 1 0 rg 0 55 100 10 re f",
            mode),
        "/Font << /T << /Subtype /Type1 /BaseFont /Times-Roman >> >>"));
  }
  // A line of width 0 is a pixel wide, which is half a point here.
  expect_same_vectors(page("0 w BT /T 40 Tf 1 Tr 5 50 Td (Sog) Tj ET",
                           "/Font << /T << /Subtype /Type1 /BaseFont /Times-Roman >> >>"));
  // The font matrix and size turn 10 glyph units into 10 * 0.1 * 30 = 30 points, and the width of
  // 12 into a step of 36, so the two triangles stand side by side.
  expect_same_vectors(
      page("BT /T 30 Tf 10 10 Td (aa) Tj ET",
           "/Font << /T << /Subtype /Type3 /FontMatrix [0.1 0 0 0.1 0 0] /FirstChar 97 /Widths [12] "
           "/Encoding << /Differences [97 /a] >> /CharProcs << /a 5 0 R >> >> >>")
          .stream(5, "", "12 0 d0 0 0 m 10 0 l 0 10 l f"));
}

TEST(SvgAppearance, AxialShadings) {
  for (const char* entries : {"/Coords [20 20 60 40]", "/Coords [60 0 30 0] /Extend [true false]",
                              "/Coords [0 30 0 50] /Extend [true true] /BBox [20 10 70 70]"}) {
    expect_same_vectors(page("q 1 0.2 -0.1 1 5 0 cm /S sh Q 0 90 10 10 re f", axial_shading(entries)));
  }
}

TEST(SvgAppearance, BlendModesReachThroughClips) {
  for (const char* mode :
       {"Multiply", "Screen", "Overlay", "Darken", "Lighten", "ColorDodge", "ColorBurn", "HardLight",
        "SoftLight", "Difference", "Exclusion", "Hue", "Saturation", "Color", "Luminosity"}) {
    SCOPED_TRACE(mode);
    // The clip is set after the blend mode and becomes a group around the fill. If that group were
    // isolated, the fill would blend with nothing instead of the orange below. With Multiply, for
    // instance, red must come out as 0.8 * 0.1 = 0.08.
    expect_same_vectors(
        page("0.8 0.4 0.2 rg 0 0 100 100 re f /B gs 20 20 60 60 re W n 0.1 0.7 0.9 rg 0 0 60 60 re f",
             fmt::format("/ExtGState << /B << /BM /{} >> >>", mode)));
  }
}

TEST(SvgAppearance, GroupsAndSoftMasks) {
  // Without a /Group entry the form's squares are painted one by one at half opacity, so red shows
  // through blue where they overlap. In the isolated group below, blue covers red first and the
  // result is then faded as a whole.
  expect_same_vectors(page_with_form("/Half gs /F Do 85 85 10 10 re f", "", two_squares));
  for (const char* content : {"/Half gs /F Do", "0.5 g 0 0 100 100 re f /Multiply gs 0 0 60 99 re W n /F Do",
                              "/Luminosity gs 0 0 100 60 re f /None gs 0 90 100 10 re f",
                              "q /Alpha gs 0 0 100 60 re f Q 0 90 100 10 re f"}) {
    expect_same_vectors(page_with_form(content, isolated, two_squares));
  }
  expect_same_vectors(page_with_form("/F Do", isolated, fmt::format("/Half gs {}", two_squares)));
}

// A square image of one byte to a pixel, whose four quarters differ.
std::string quarters(int side, std::string_view values) {
  std::string samples;
  // Picks the value by halves of the height and of the width, in the order upper left, upper
  // right, lower left, lower right. With side 160, row 100 and column 30 give 1 * 2 + 0, the third
  // value. With side 1 the first value is taken.
  for (int i = 0; i < side * side; ++i) samples += values[i / side * 2 / side * 2 + i % side * 2 / side];
  return samples;
}

TEST(SvgAppearance, ImagesAndTheirMasks) {
  const auto gray_image = [](int side, std::string_view entries, std::string_view values) {
    return PdfBuilder::stream_text(
        fmt::format("/Subtype /Image /Width {0} /Height {0} /BitsPerComponent 8 /ColorSpace /DeviceGray {1}",
                    side, entries),
        quarters(side, values));
  };
  // A row is 20 bytes, so each string fills 80 rows. A 1 bit leaves the pixel unpainted: the upper
  // half stays empty and the lower half has stripes four pixels wide.
  const std::string stencil =
      PdfBuilder::stream_text("/Subtype /Image /Width 160 /Height 160 /ImageMask true",
                              std::string(1600, '\xff') + std::string(1600, '\x0f'));
  const std::string soft_mask = gray_image(160, "", "\xff\x01\x80\xc0");
  // The range 70 to 90 contains 0x50, which is 80, so that quarter drops out. The images of one
  // pixel have a much finer mask, whose detail must not be lost.
  const std::pair<std::string, std::string> cases[] = {
      {gray_image(160, "", "\x01\x50\xa0\xf0"), "null"},
      {gray_image(160, "/Mask [70 90]", "\x01\x50\xa0\xf0"), "null"},
      {gray_image(160, "/Mask 6 0 R", "\x01\x50\xa0\xf0"), stencil},
      {gray_image(160, "/SMask 6 0 R", "\x01\x50\xa0\xf0"), soft_mask},
      {gray_image(1, "/SMask 6 0 R", "\x20"), soft_mask},
      {gray_image(1, "/Mask 6 0 R", "\x20"), stencil},
      {stencil, "null"},
  };
  for (const auto& [image, mask] : cases) {
    for (const char* matrix : {"80 0 0 80 10 10", "0 80 -80 0 90 10"}) {
      // The green bar lies under the image to show where the mask lets the page through. Image
      // elements are expected here, so only the look is compared.
      expect_same_look(page(fmt::format("0 0.6 0 rg 0 40 100 20 re f 0 0 1 rg {} cm /I Do", matrix),
                            "/XObject << /I 5 0 R >>")
                           .object(5, image)
                           .object(6, mask));
    }
  }
}

// Each clip is one more group around what it clips, and the usual XML readers refuse to nest more than 257
// elements deep. Groups and masks that come one after another do not add up.
TEST(SvgAppearance, PagesNestedTooDeeplyToBeReadAsVectorsArePictures) {
  const auto clipped = [](int times, std::string_view then) {
    std::string content;
    // The corner moves between 0 and 6, so the clips together still leave 6 to 90 open and the
    // form remains visible.
    for (int i = 0; i < times; ++i) content += fmt::format("{0} {0} 90 90 re W n ", i % 7);
    return page_with_form(content + std::string(then), isolated, "0 0 1 rg 20 20 40 40 re f");
  };
  std::string groups_and_masks;
  // These twenty pairs would push the 240 clips past the limit if each one stayed open, but every
  // group and mask closes before the next begins.
  for (int i = 0; i < 20; ++i) groups_and_masks += "/F Do q /Alpha gs 1 0 0 rg 30 30 50 50 re f Q ";
  EXPECT_THAT(expect_same_look(clipped(240, groups_and_masks)), Not(HasSubstr("<image")));
  EXPECT_THAT(expect_same_look(clipped(260, two_squares)), Not(HasSubstr("<path")));
}

TEST(SvgAppearance, RotatedCroppedAndStretchedPagesAsVectorsAndAsPictures) {
  pdf::PageOutputOptions stretched = at_dpi(144);
  stretched.resolution_y = 72;
  pdf::PageOutputOptions cropped = at_dpi(144);
  cropped.use_cropbox = true;
  cropped.crop_x = 10;
  cropped.crop_y = 20;
  cropped.crop_width = 70;
  for (const int degrees : {0, 90, 180, 270}) {
    for (const bool fallback : {false, true}) {
      // The crop box reaches above the media box, whose top is at 85. The blend mode inside the
      // form decides the output: in a group that is not isolated it needs the colours of the page
      // below, and the page becomes a picture.
      const PdfBuilder file = page_with_form(
          "0 1 0 rg 0 0 40 99 re f /F Do", fallback ? "/Group << /S /Transparency >>" : isolated,
          fmt::format("/Multiply gs {}", two_squares),
          fmt::format("/MediaBox [-10 5 110 85] /CropBox [5 10 95 200] /Rotate {}", degrees));
      for (const auto& options : {at_dpi(144), stretched, cropped}) {
        // Comparing the absence of paths with the flag checks both directions: vectors where they
        // are possible, a picture where they are not.
        EXPECT_EQ(expect_same_look(file, options).find("<path") == std::string::npos, fallback);
      }
    }
  }
}

}  // namespace
}  // namespace vexa::test
