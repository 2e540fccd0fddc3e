// Paths, strokes, text, shadings and patterns, from content to pixels.
#include <numbers>

#include "rendered_page.h"
#include "support/host.h"

namespace vexa::test {
namespace {

constexpr std::string_view helvetica =
    "/Font << /F << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>";

TEST(Painting, WindingRules) {
  const std::string squares = "10 10 80 80 re 30 30 40 40 re ";
  EXPECT_EQ(render(squares + "f").ink(), 6400);
  EXPECT_EQ(render(squares + "f*").ink(), 4800);
  // The negative height makes the inner rectangle run the other way, so the windings cancel and
  // the nonzero rule leaves a hole too.
  EXPECT_EQ(render("10 10 80 80 re 30 70 40 -40 re f").ink(), 4800);
  EXPECT_EQ(render(squares + "W* n 0 0 100 100 re f").ink(), 4800);
}

TEST(Painting, AThinRectangleFillsWholePixels) {
  // Measured from the top, the rectangle runs from 49.7 to 50. It is expected to fill row 50 in
  // full instead of tinting row 49 by three tenths.
  const Picture picture = render("0 50 10 0.3 re f");
  EXPECT_EQ(picture.ink(), 10);
  EXPECT_EQ(picture.pixel(9, 50), black);
}

TEST(Painting, ColoursAndClipsFollowTheSavedState) {
  const Picture picture = render(
      "1 0 0 rg q 4 w 0 1 0 RG 10 10 20 20 re W S /DeviceRGB cs 0 0 1 sc 15 15 50 50 re f Q 50 50 9 9 re f");
  EXPECT_EQ(picture.at(8, 20), green);  // The path that sets a clip is painted without it.
  // Blue was set inside q, and the clip from 10 to 30 still holds here, while (40, 40) lies beyond
  // it. After Q both the red fill and the unclipped page are back.
  EXPECT_EQ(picture.at(29, 29), blue);
  EXPECT_EQ(picture.at(40, 40), white);
  EXPECT_EQ(picture.at(55, 55), red);
}

TEST(Painting, StrokesCoverTheirArea) {
  // The line is 60 long and 10 wide. The two arms of the corner cover 800 less an overlap of 25,
  // and the join adds 25 if mitred, 12.5 if bevelled or a quarter disc if round.
  const std::string line = " 20 50 m 80 50 l S";
  const std::string corner = " 20 20 m 60 20 l 60 60 l S";
  const double disc = 25 * std::numbers::pi;
  // A mitre limit of 1.4 is just under the square root of 2 that a right angle needs, so that
  // corner is bevelled. A dash of 25 on a line of 60 paints 25 and the last 10, hence 350. The
  // case with -1 matches [25] alone at phase -10: 10 off, 25 on, 25 off. Dashes of zero length
  // with round caps leave discs at 0, 25 and 50. A width of 0 gives a line one pixel wide, while
  // 0.01 is drawn at a quarter of full strength.
  const std::pair<std::string, double> cases[] = {
      {line, 600},
      {"2 J" + line, 700},
      {"1 J" + line, 600 + disc},
      {"7 J" + line, 600},
      {corner, 800},
      {"2 j" + corner, 787.5},
      {"1.4 M" + corner, 787.5},
      {"1 j" + corner, 775 + disc / 4},
      {"-1 0 0 1 100 0 cm 1 j 1 J" + corner, 775 + disc * 1.25},
      {"-10 w 1 J" + line, 600 + disc},
      {"1 0 0 0.5 0 0 cm" + corner, 400},
      {"20 20 40 40 re S", 1600},
      {"20 20 m 60 20 l 60 60 l 20 60 l 20 20 l s", 1600},
      {"20 20 m 60 20 l 60 60 l 20 60 l 20 20 l 20 20 l S", 1600},
      {"50 50 m 50 50 l S", 0},
      {"1 J 50 50 m 50 50 l S", disc},
      {"2 J 50 50 m 50 50 l S", 100},
      {"[25] 0 d" + line, 350},
      {"[25 -1 25] -10 d" + line, 250},
      {"[0 0] 0 d" + line, 600},
      {"1 J [0 25] 0 d" + line, 3 * disc},
      {"[20 140] 10 d 20 20 40 40 re S", 200},  // One dash, mitred round the corner where the path began.
      {"0 w" + line, 60},
      {"0.01 w" + line, 15},
      {"0 w 2 0 0 9 0 0 cm [5] 0 d 10 5 m 40 5 l S", 30},
  };
  for (const auto& [content, area] : cases) {
    // Round caps and joins are made of short straight pieces and soft edges, so they get a wider
    // tolerance than shapes with straight sides.
    const bool round = content.find("1 J") != std::string::npos || content.find("1 j") != std::string::npos;
    // The width set in front is the default, and a case with its own w replaces it.
    EXPECT_NEAR(render("10 w " + content).ink(), area, round ? 4 + area / 100 : 1.5) << content;
  }
}

TEST(Painting, TextRenderingModes) {
  // The stem of this I covers x from 20 to 28, and y from 10 to 78.
  const auto show = [](std::string_view setup, std::string_view after = "") {
    return render(fmt::format("1 0 0 rg 0 0 1 RG 4 w BT {} /F 100 Tf 10 10 Td (I) Tj ET {}", setup, after),
                  helvetica);
  };
  // The columns are a point inside the stem and one just below it, where the 4 wide stroke reaches
  // from 8 to 12. Modes 0 to 3 fill, stroke, do both or do neither.
  const Color expected[][2] = {{red, white}, {white, blue}, {red, blue}, {white, white}};
  // Modes 4 to 7 paint like 0 to 3 and also clip to the text. The green bar drawn afterwards then
  // shows inside the stem but not at x = 60.
  for (int mode = 0; mode < 8; ++mode) {
    const Picture picture = show(fmt::format("{} Tr", mode), "0 1 0 rg 0 60 100 10 re f");
    EXPECT_EQ(picture.at(24, 40), expected[mode % 4][0]) << mode;
    EXPECT_EQ(picture.at(24, 8), expected[mode % 4][1]) << mode;
    EXPECT_EQ(picture.at(24, 65), green) << mode;
    EXPECT_EQ(picture.at(60, 65), mode < 4 ? green : white) << mode;
  }
  const double perimeter = 2 * (68.8 + 9.3);
  // A stroke covers about its width times the outline's length, 4 * 156.2. With a width of 0 it is
  // one pixel wide, and equal dashes and gaps halve that.
  EXPECT_NEAR(show("1 Tr").ink(), 4 * perimeter, 10);
  EXPECT_NEAR(show("1 Tr 0 w").ink(), perimeter, 5);
  EXPECT_NEAR(show("1 Tr 1 w [3 3] 0 d").ink(), perimeter / 2, 5);

  // Only a colour that is used must be one that text can take.
  EXPECT_EQ(show("/Pattern CS").at(24, 40), red);
  // Mode 3 paints nothing, so a pattern colour space without a pattern does no harm.
  EXPECT_EQ(show("/Pattern cs 3 Tr").ink(), 0);
}

TEST(Painting, NamedColourSpaces) {
  const std::string spaces = R"(/ColorSpace <<
      /Spot [/Separation /Ink /DeviceRGB << /FunctionType 2 /Domain [0 1] /N 1 /C0 [1 1 1] /C1 [0 0 1] >>]
      /Never [/Separation /None /DeviceGray << /FunctionType 2 /Domain [0 1] /N 1 >>]
      /Lab [/Lab << /WhitePoint [1 1 1] >>] >>)";
  EXPECT_EQ(render("/Spot cs 1 scn 0 0 9 9 re f", spaces).at(4, 4), blue);
  // A separation named None leaves no mark, whatever its tint.
  EXPECT_EQ(render("/Never cs 0 scn 0 0 9 9 re f", spaces).ink(), 0);
  // A colour in this space can be set and then replaced without trouble. The page fails below
  // because there a fill uses it.
  EXPECT_EQ(render("/Lab cs 1 2 3 sc 0 g 0 0 9 9 re f", spaces).ink(), 81);
  EXPECT_FALSE(render_file(page("/Lab cs 1 2 3 sc 0 0 9 9 re f", spaces)));
}

TEST(Painting, ColourOperatorsWithBadOperandsChangeNothing) {
  const std::string spaces =
      "/ColorSpace << /Spot [/Separation /Ink /DeviceRGB << /FunctionType 2 /Domain [0 1] /N 1 /C0 [1 1 1] "
      "/C1 [0 0 1] >>] >>";
  for (const char* bad : {"1 0 rg", "/x g", "1 0 0 k", "true rg", "sc", "scn", "cs", "1 cs", "inf g",
                          "0 nan 0 rg", "(a) 0 0 0 k"}) {
    // The red set first must outlast the bad operator, and the page must still render.
    const Picture fill = render(fmt::format("1 0 0 rg {} 0 0 9 9 re f", bad), spaces);
    EXPECT_EQ(fill.at(4, 4), red) << bad;
  }
  for (const char* bad : {"/x scn", "/x 1 scn", "sc"}) {
    EXPECT_EQ(render(fmt::format("/Spot cs 1 scn {} 0 0 9 9 re f", bad), spaces).at(4, 4), blue) << bad;
  }
  for (const char* bad : {"sc", "scn", "0.5 scn", "0.5 sc", "(a) scn", "/P 0.5 scn"}) {
    // A bad operand in the pattern space must not stop the page either, so the blue set afterwards
    // has to take effect.
    EXPECT_EQ(render(fmt::format("/Pattern cs {} 0 0 1 rg 0 0 9 9 re f", bad)).at(4, 4), blue) << bad;
  }
  for (const char* bad : {"1 0 RG", "/x G", "K", "SC", "CS"}) {
    const Picture stroke = render(fmt::format("9 w 0 0 1 RG {} 0 50 m 99 50 l S", bad));
    EXPECT_EQ(stroke.at(50, 50), blue) << bad;
  }
}

// The function runs from 0 to 0.8, so a parameter t gives the gray 204 * t, and 255 can be told
// apart as bare paper.
std::string shading(std::string_view entries) {
  return fmt::format(
      "/Shading << /S << /ColorSpace /DeviceGray /Function << /FunctionType 2 /Domain [0 1] /N 1 /C1 [0.8] "
      ">> {} "
      ">> >>",
      entries);
}

TEST(Painting, ShadingsFollowTheirGeometry) {
  struct Case {
    std::string entries;
    // On the axis from 20 to 60, x = 30 is a quarter of the way and gives 51, and x = 50 gives
    // 153. With the domain from 0.5 to 1 the same places map to 0.625 and 0.875, which round to
    // 128 and 179.
    std::array<int, 4> grays;  // At x = 10, 30, 50 and 90.
  };
  const std::string axial = "/ShadingType 2 /Coords [20 0 60 0] ";
  const Case cases[] = {
      {axial, {255, 51, 153, 255}},
      {axial + "/Extend [true false]", {0, 51, 153, 255}},
      {axial + "/Extend [false true] /Domain [0.5 1]", {255, 128, 179, 204}},
      {axial + "/Extend [true true] /BBox [25 0 80 100]", {255, 51, 153, 255}},
      {"/ShadingType 3 /Coords [20 50 0 20 50 40]", {51, 51, 153, 255}},
      {"/ShadingType 3 /Coords [20 50 20 20 50 60] /Extend [false true]", {255, 255, 51, 204}},
      {"/ShadingType 3 /Coords [30 50 10 70 50 10]", {255, 51, 153, 255}},  // The later circle wins.
      {"/ShadingType 3 /Coords [20 50 0 40 50 20]", {255, 51, 153, 255}},   // All circles touch at one point.
      {"/ShadingType 3 /Coords [20 50 0 60 50 0]", {255, 255, 255, 255}},
  };
  for (const auto& [entries, grays] : cases) {
    // The shift by half a unit puts pixel centres on whole coordinates of the shading, so the
    // expected grays are exact.
    const Picture picture = render("1 0 0 1 0.5 0.5 cm /S sh", shading(entries));
    const std::array columns{10, 30, 50, 90};
    for (std::size_t i = 0; i < columns.size(); ++i) {
      EXPECT_EQ(picture.at(columns[i], 50), gray(grays[i])) << entries << " at " << columns[i];
    }
  }
  const Picture clipped = render("0 0 15.5 9 re W n /S sh", shading(axial + "/Extend [true true]"));
  // Extended to the left the shading is black, and the column that the clip cuts in half counts
  // for half.
  EXPECT_NEAR(clipped.ink(), 15.5 * 9, 0.1);
}

// Cells 10 wide repeat every 20, which leaves gaps as wide as the cells. The negative step gives
// the same grid as a positive one. The form in object 6 paints the same pattern from a space
// shifted by 5.
PdfBuilder patterned(std::string_view content, std::string_view cell, std::string_view entries = "") {
  return page(content, "/Pattern << /P 5 0 R >> /XObject << /X 6 0 R >>")
      .stream(
          5,
          fmt::format("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 20 /YStep -20 {}",
                      entries),
          cell)
      .stream(6, "/Subtype /Form /BBox [0 0 100 100] /Matrix [1 0 0 1 5 0]",
              "/Pattern cs /P scn 0 0 50 50 re f");
}

TEST(Painting, PatternsRepeatTheirCellWithinThePath) {
  // The scale of 3 stretches the path to 45 but not the pattern, whose cells keep their size and
  // start at 0, 20 and 40.
  const std::string fill = "3 0 0 3 0 0 cm /Pattern cs /P scn 0 0 15 15 re f 0 g 30 30 2 2 re f";
  const std::string cell = "q 0 0 1 rg 2 0 0 2 0 0 cm 0 0 50 2 re f Q 0 5 5 5 re 1 6 3 3 re f*";
  const Picture picture = render(patterned(fill, cell));
  // This point is (9, 3) within the cell that starts at (20, 20), under the blue bar that reaches
  // up to 4.
  EXPECT_EQ(picture.at(29, 23), blue);
  EXPECT_EQ(picture.at(31, 23), white);  // Beyond the cell's box.
  EXPECT_EQ(picture.at(44, 43), blue);
  EXPECT_EQ(picture.at(45, 43), white);  // Beyond the path.
  // The Q in the cell brings black back for the square, and its even-odd hole leaves (22, 27)
  // bare.
  EXPECT_EQ(picture.at(20, 27), black);
  EXPECT_EQ(picture.at(22, 27), white);
  EXPECT_EQ(picture.at(92, 92), black);  // The path's clip has ended.

  // A pattern matrix and a form matrix with the same shift must move the cells alike. Cells now
  // start at 25, so x = 24 falls in a gap and x = 34 in a cell.
  for (const PdfBuilder& moved : {patterned(fill, cell, "/Matrix [1 0 0 1 5 0]"), patterned("/X Do", cell)}) {
    EXPECT_EQ(render(moved).at(24, 23), white);
    EXPECT_EQ(render(moved).at(34, 23), blue);
  }
}

TEST(Painting, AFieldThatNamesAnUndefinedFontDrawsAStandardOne) {
  const auto field = [](std::string_view font) {
    return render(page("", "",
                       fmt::format("/Annots [<< /Subtype /Widget /FT /Tx /Rect [0 0 100 40] /V (Hamburg) "
                                   "/DA (/{} 20 Tf 0 g) >>]",
                                   font)));
  };
  const Picture helvetica = field("Helv");
  EXPECT_GT(helvetica.ink(), 100);
  // Equal samples mean that both names led to the same glyphs in the same places.
  EXPECT_EQ(field("Arial").samples, helvetica.samples);
  EXPECT_EQ(field("TimesNewRoman,Bold").samples, field("TiBo").samples);

  // Page content in such a font is still refused.
  EXPECT_THAT(error_of(render_file(page("BT /F 9 Tf (a) Tj ET", "/Font << /F << /BaseFont /Arial >> >>"))),
              testing::HasSubstr("not embedded"));
}

TEST(Painting, WhatCannotBeDrawnFailsThePage) {
  const std::string fill = "/Pattern cs /P scn 0 0 50 50 re f";
  // Each case expects part of the error text, so a page that fails for another reason does not
  // pass. Dashes of 0.00001 would cut a line of 99 into 9.9 million pieces, and steps of 0.001
  // would need 50,000 cells along each side of the path.
  const std::pair<PdfBuilder, std::string> cases[] = {
      {page("5 5 l S"), "no current point"},
      {page("0 0 9 9 re W"), "without a painting operator"},
      {page("BT 7 Tr /F 9 Tf (a) Tj", helvetica), "without ET"},
      {page("/Pattern cs BT /F 9 Tf (a) Tj ET", helvetica), "pattern"},
      {page("0.5 M BT 1 Tr /F 9 Tf (a) Tj ET", helvetica), "invalid line style"},
      {page("[0.00001] 0 d 0 0 m 99 0 l S"), "too many dashes"},
      {page("/S sh", shading("/ShadingType 4")), "unsupported shading type 4"},
      {page("/S sh", shading("/ShadingType 2 /Coords [1 1 1 1]")), "/Coords"},
      {page("/S sh", shading("/ShadingType 2 /Coords [0 0 1 1] /Domain [1 0]")), "/Domain"},
      {page("/Pattern cs 0 0 9 9 re f"), "no pattern"},
      {patterned("/Pattern CS /P SCN", ""), "stroking with a pattern"},
      {patterned(fill, "0 0 m 5 5 l S"), "unsupported content"},
      {patterned(fill, "1 1 g"), "unsupported content"},
      {patterned(fill, "q"), "unfinished"},
      {patterned(fill, "", "/PaintType 2"), "/PaintType"},
      {patterned("/Pattern cs 0.5 /P scn 0 0 50 50 re f", ""), "unsupported pattern colour"},
      {patterned(fill, "", "/XStep 0"), "step is too small"},
      {patterned(fill, "", "/XStep 0.001 /YStep 0.001"), "work limit"},
  };
  for (const auto& [file, reason] : cases)
    EXPECT_THAT(error_of(render_file(file)), testing::HasSubstr(reason));
}

TEST(Painting, CurvesAndStrokesAgreeWithAnotherRenderer) {
  const PdfBuilder file = page(
      "0.9 0.2 0.1 rg 10 10 m 10 90 90 90 90 10 c 50 60 30 5 v 5 0 10 10 y f "
      "0 0 1 RG 3 w 1 J 1 j [9 6] 2 d 5 50 m 40 140 60 -40 95 60 c S "
      "0.8 0.6 -0.3 0.9 40 20 cm [] 0 d 0 j 0 1 0 rg 0 0 m 50 10 l 5 40 l 30 -8 l 45 45 l b*",
      "", "/Rotate 90");
  const ScratchDirectory scratch;
  const ProgramOutput other =
      run_program("mutool draw -q -r 288 -F pnm -c rgb -o - " + scratch.add("page.pdf", file.bytes()));
  // The test needs the other program on the machine and fails here without it.
  ASSERT_EQ(other.status, 0);
  const Picture theirs(as_bytes(other.output));
  const Picture ours = render(file, at_dpi(288));
  // The samples are compared index by index, so both pictures must have the same size first.
  ASSERT_EQ(ours.samples.size(), theirs.samples.size());
  int far_off = 0;
  for (std::size_t i = 0; i < ours.samples.size(); ++i)
    far_off += std::abs(ours.samples[i] - theirs.samples[i]) > 160;
  // Soft edges may differ between renderers, so a sample counts when it is off by more than 160,
  // and fewer than 100 of the 480,000 samples may be.
  EXPECT_LT(far_off, 100);
}

}  // namespace
}  // namespace vexa::test
