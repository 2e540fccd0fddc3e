// Real font programs, judged by fontTools.
#include <sstream>

#include "font_fixture.h"
#include "support/host.h"

namespace vexa::pdf {
namespace {

using namespace test;
using Kind = OutlineElement::Kind;

struct Judged {
  PdfBuilder file;  // The program is object 5.
  std::vector<std::istringstream> glyphs;
};

// Runs the Python script, which writes a font to the given path and prints one line of expected
// values for each glyph. The font is copied into the PDF here, while the local scratch directory
// still exists.
Judged judge(std::string_view kind, std::string_view stream_entries) {
  const ScratchDirectory scratch;
  const ProgramOutput run = run_program(fmt::format("/usr/bin/python3 {}/tests/pdf/fonts/font_judge.py {} {}",
                                                    VEXA_SOURCE_DIR, kind, scratch.path("font")));
  Judged judged;
  judged.file.stream(5, stream_entries, read_file(scratch.path("font")));
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) judged.glyphs.emplace_back(line);
  // The tests loop over these lines, so a script that printed nothing would otherwise let them
  // pass without comparing a glyph.
  EXPECT_EQ(judged.glyphs.size(), 160);
  return judged;
}

Outline read_outline(std::istream& text) {
  Outline outline;
  for (char name = 0; text >> name;) {
    OutlineElement element{name == 'm' ? Kind::move_to : name == 'l' ? Kind::line_to : Kind::curve_to};
    for (Point& point : std::span(element.points).first(name == 'c' ? 3 : 1)) {
      text >> point.x >> point.y;
      // The script's numbers are in thousandths of an em. The CFF test compares outlines for exact
      // equality, so even the rounding of this product matters.
      point = point * 0.001;
    }
    outline.push_back(element);
  }
  return outline;
}

// By Green's theorem, for contours that end where they began.
double signed_area(const Outline& outline) {
  const auto cross = [](Point p, Point q) { return p.x * q.y - p.y * q.x; };
  double area = 0;
  Point at;
  for (const auto& [kind, points] : outline) {
    const auto [p, q, r] = points;
    if (kind == Kind::line_to) area += cross(at, p) / 2;
    if (kind == Kind::curve_to) {
      // The exact area swept by a cubic curve from the origin. If p equals the start and q equals
      // r, the sum is 10 * cross(at, r) / 20, the same half product as for a line.
      area += (6 * cross(at, p) + 3 * cross(at, q) + cross(at, r) + 3 * cross(p, q) + 3 * cross(p, r) +
               6 * cross(q, r)) /
              20;
    }
    at = kind == Kind::curve_to ? r : p;
  }
  return area;
}

TEST(EmbeddedOutlines, CffSubsetWithSubroutinesHintMasksAndFlex) {
  Judged judged = judge("cff", "/Subtype /Type1C");
  TestFont font("/Subtype /Type1 /Encoding /WinAnsiEncoding /FontDescriptor << /FontFile3 5 0 R >>",
                judged.file);
  EXPECT_GT(font.document.budget().steps_left(), PdfLimits().parser_steps - 3000) << "loading is cheap";

  for (std::istringstream& glyph : judged.glyphs) {
    std::uint16_t code = 0;
    glyph >> code;
    EXPECT_EQ(font.outline(code), read_outline(glyph)) << "code " << code;
  }
  // Taken after every judged glyph has been drawn, so interpreting one again would lower the
  // count.
  const std::uint64_t steps = font.document.budget().steps_left();
  font.outline('a');
  EXPECT_EQ(font.document.budget().steps_left(), steps) << "a glyph is interpreted once";
  EXPECT_EQ(font->to_unicode->at(0x80), "€");
}

TEST(EmbeddedOutlines, TrueTypeByUnicodeByCodeAndByCid) {
  Judged judged = judge("truetype", "");
  const auto composite = [&](std::string_view entries) {
    return fmt::format(
        "/Subtype /Type0 /Encoding /Identity-H /DescendantFonts [<< /Subtype /CIDFontType2 "
        "/FontDescriptor << /FontFile2 5 0 R >> {} >>]",
        entries);
  };
  // Two bytes for each CID: 0 maps to glyph 0 and 1 to glyph 9. CID 2 lies past the end and gets
  // glyph 0.
  judged.file.stream(6, "", Bytes{0, 0, 0, 9});
  TestFont by_unicode("/Subtype /TrueType /Encoding /WinAnsiEncoding /FontDescriptor << /FontFile2 5 0 R >>",
                      judged.file);
  TestFont by_code("/Subtype /TrueType /FontDescriptor << /Flags 4 /FontFile2 5 0 R >>", judged.file);
  TestFont by_cid(composite("/CIDToGIDMap /Identity"), judged.file);

  for (std::istringstream& glyph : judged.glyphs) {
    std::uint16_t code = 0;
    std::uint16_t index = 0;
    double area = 0;
    glyph >> code >> index >> area;
    SCOPED_TRACE(code);
    // The area is compared because it does not depend on how a curve is divided into elements. The
    // other two fonts must then match this outline exactly. The symbolic font reaches the same
    // glyph at 255 - code, 190 for 65, so looking in the wrong table would draw another glyph.
    const Outline outline = by_unicode.outline(code);
    EXPECT_NEAR(signed_area(outline), area, 1e-12);
    EXPECT_EQ(by_code.outline(255 - code), outline);
    EXPECT_EQ(by_cid.outline(index), outline);
  }
  EXPECT_EQ(by_cid->code_length(), 2);
  EXPECT_THAT(by_cid.error(60000), testing::HasSubstr("cannot draw"));

  TestFont mapped(composite("/CIDToGIDMap 6 0 R"), judged.file);
  EXPECT_EQ(mapped.outline(1), by_cid.outline(9));
  EXPECT_EQ(mapped.outline(2), by_cid.outline(0)) << "beyond the map";
}

}  // namespace
}  // namespace vexa::pdf
