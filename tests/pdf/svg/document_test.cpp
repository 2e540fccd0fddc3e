/*
 * Checks the SVG text itself, mostly as exact fragments, where a comparison of pixels would miss a
 * difference or not explain it. The helpers svg and svg_file open a built document and write its
 * first page, and svg insists on success while svg_file also hands back errors. body_of cuts away
 * the frame around the page's content, so that tests can compare whole bodies across densities and
 * graphics states. The last tests check that long work can be stopped and is bounded even if it
 * writes nothing.
 */
#include "svg_fixture.h"

namespace vexa::test {
namespace {

using testing::HasSubstr;
using testing::Not;

TEST(SvgDocument, FollowsTheScaleOptions) {
  // A rotation of 450 is a quarter turn, so the page of 200 by 100 is shown as 100 by 200.
  const PdfBuilder sideways = page("", "", "/MediaBox [0 0 200 100] /Rotate 450");
  // A scale_to of 50 sets the longer side. A side of -1 follows from the other: scale_to_x
  // normally means the unturned width, so 200 grows to 400 and ends up as the height. With the
  // flag it means the width as shown, so 100 grows to 400 and the height to 800. A transparent
  // page has no white rectangle before its group.
  const std::pair<pdf::PageOutputOptions, const char*> cases[] = {
      {{.scale_to = 50}, R"(width="25" height="50" viewBox="0 0 100 200">)"},
      {{.scale_to_x = 400, .scale_to_y = -1}, R"(width="200" height="400")"},
      {{.scale_to_x = 400, .scale_to_y = -1, .scale_dimension_before_rotation = true},
       R"(width="400" height="800")"},
      {{.transparent = true}, R"(viewBox="0 0 100 200"><g )"},
  };
  for (const auto& [options, text] : cases) EXPECT_THAT(svg(sideways, options), HasSubstr(text));
}

TEST(SvgDocument, GradientStopsKeepJumpsAndSteepCurves) {
  const std::string stitched =
      fmt::format("<< /FunctionType 3 /Domain [0 1] /Bounds [0.3] /Encode [0 1 0 1] /Functions [{0} {0}] >>",
                  red_to_blue);
  // Both pieces run from red to blue, so the colour jumps at 0.3. Two stops at one offset keep the
  // jump, where a single one would blur it.
  EXPECT_THAT(svg(page("/S sh", axial_shading("/Coords [0 0 100 0]", stitched))),
              HasSubstr(R"svg(<stop offset="0.3" stop-color="rgb(0,0,255)"/>)svg"
                        R"svg(<stop offset="0.3" stop-color="rgb(255,0,0)"/>)svg"));
  // With exponent 0.2 the colour rises steeply at the start: at 1/512, the offset expected here,
  // it has already reached about 0.29. Evenly spaced coarse stops would miss that.
  EXPECT_THAT(
      svg(page("/S sh", axial_shading("/Coords [0 0 100 0]",
                                      "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] /N 0.2 >>"))),
      HasSubstr(R"(<stop offset="0.001953125")"));
  // The axis lies outside the page and is not extended, so no gradient is written.
  EXPECT_THAT(svg(page("/S sh", axial_shading("/Coords [200 0 300 0]"))), Not(HasSubstr("<defs>")));
}

TEST(SvgDocument, FallsBackOnlyForTransparencyInANonIsolatedGroup) {
  // Merely setting the opacity is enough for the fallback, even with nothing painted. In the
  // stencils a 0 bit paints the pixel and a 1 bit leaves it open, so only the second has
  // transparency.
  const std::pair<const char*, bool> cases[] = {
      {"10 10 9 9 re f", false},
      {"/Half gs", true},
      {"BI /W 1 /H 1 /IM true /F /AHx ID 00> EI", false},
      {"BI /W 1 /H 1 /IM true /F /AHx ID 80> EI", true},
  };
  for (const auto& [content, fallback] : cases) {
    const std::string text =
        svg(page_with_form("/F Do", "/Group << /S /Transparency >>", content, "/UserUnit 2"));
    EXPECT_EQ(
        text.find(R"(viewBox="0 0 100 100"><image width="100" height="100" href=)") != std::string::npos,
        fallback)
        << content;
  }
}

// What lies inside the page's own group.
std::string body_of(const PdfBuilder& file, const pdf::PageOutputOptions& options = at_dpi()) {
  const std::string text = svg(file, options);
  // Relies on the page being written as vectors, since a picture page is not wrapped in this
  // group. The closing tags are cut off by their length, so they must be the last thing in the
  // text.
  const std::size_t begin = text.find('>', text.find(R"(<g style="isolation:isolate")")) + 1;
  return text.substr(begin, text.size() - begin - std::string_view("</g></svg>\n").size());
}

// Only the size of the document and the width of a hairline, one pixel, follow the density.
TEST(SvgDocument, DrawsTheSameOutlinesAtEveryDensity) {
  const PdfBuilder curves = page(
      "0.3 w 1 J 1 j 16 2 m 16 7 22 7 22 2 c 25 9 28 2 v S 4 5 m 4 9 9 9 9 5 c f "
      "BT /T 8 Tf 2 Tr 1 2 Td (Sog) Tj ET",
      "/Font << /T << /Subtype /Type1 /BaseFont /Times-Roman >> >>", "/MediaBox [0 0 30 10]");
  const PdfBuilder hairline = page("0 w 0 5 m 30 5 l S", "", "/MediaBox [0 0 30 10]");
  EXPECT_EQ(body_of(curves, at_dpi(72)), body_of(curves, at_dpi(1440)));
  // A pixel at 1440 dots per inch is 72 / 1440 = 0.05 points, so the outline runs 0.025 to either
  // side of 5.
  EXPECT_THAT(body_of(hairline, at_dpi(1440)), HasSubstr(R"(d="M0 5.025 L30 5.025 L30 4.975 L0 4.975 Z ")"));
  EXPECT_THAT(body_of(hairline, at_dpi(36)), HasSubstr(R"(d="M0 5.5 L30 5.5 L30 4.5 L0 4.5 Z ")"));
}

TEST(SvgDocument, WritesFormsGroupsAndMasksAroundTheirContent) {
  // The form's bounding box clips its content, a blue square.
  const auto form = [](int clip) {
    // Masks and clips take their numbers from one count. With a mask in front, which becomes m0,
    // the form's clip is c1 instead of c0, and the filter shares the mask's number.
    return fmt::format(
        R"svg(<defs><clipPath id="c{0}" clipPathUnits="userSpaceOnUse">)svg"
        R"svg(<path d="M10 10 L80 10 L80 80 L10 80 Z " clip-rule="nonzero"/></clipPath></defs>)svg"
        R"svg(<g clip-path="url(#c{0})"><path d="M20 20 L25 20 L25 25 L20 25 Z " fill="rgb(0,0,255)" )svg"
        R"svg(fill-opacity="1" fill-rule="nonzero"/></g>)svg",
        clip);
  };
  const auto mask = [](std::string_view type) {
    return fmt::format(
        R"svg(<defs><mask id="m0" maskUnits="userSpaceOnUse" maskContentUnits="userSpaceOnUse" )svg"
        R"svg(x="0" y="0" width="100" height="100" style="mask-type:{}">)svg",
        type);
  };
  const std::string masked =
      R"svg(</g></mask></defs><g mask="url(#m0)"><path d="M0 0 L9 0 L9 9 L0 9 Z " fill="rgb(0,0,0)" )svg"
      R"svg(fill-opacity="1" fill-rule="nonzero"/></g>)svg";
  const std::string group = "/Group << /S /Transparency >>";
  // The second case stays a vector page although its group is not isolated, because the opacity
  // applies to the group from outside. For luminosity, the form lies on the backdrop colour 0 0.5
  // 0, written as 128, and a filter turns everything into grey. An alpha mask needs neither, but
  // keeps a plain group so that both end in the same text.
  const std::tuple<const char*, std::string, std::string> cases[] = {
      {"/F Do", "", form(0)},
      {"/Half gs /F Do", group, R"(<g opacity="0.5" style="isolation:auto">)" + form(0) + "</g>"},
      {"/Luminosity gs 0 0 9 9 re f", group,
       mask("luminance") +
           R"svg(<filter id="l0" color-interpolation-filters="sRGB"><feColorMatrix type="matrix" )svg"
           R"svg(values="0.3 0.59 0.11 0 0 0.3 0.59 0.11 0 0 0.3 0.59 0.11 0 0 0 0 0 1 0"/></filter>)svg"
           R"svg(<g filter="url(#l0)">)svg"
           R"svg(<rect x="0" y="0" width="100" height="100" fill="rgb(0,128,0)"/>)svg" +
           form(1) + masked},
      {"/Alpha gs 0 0 9 9 re f", group, mask("alpha") + "<g>" + form(1) + masked},
  };
  for (const auto& [content, entries, body] : cases) {
    EXPECT_EQ(body_of(page_with_form(content, entries, "0 0 1 rg 20 20 5 5 re f")), body) << content;
  }
}

// Modes 4 to 7 clip, and so does any mode above; a negative one does nothing.
TEST(SvgDocument, ClipsToTextInTheModesThatClip) {
  const std::string square =
      R"svg(<path d="M0 0 L9 0 L9 9 L0 9 Z " fill="rgb(0,0,0)" fill-opacity="1" fill-rule="nonzero"/>)svg";
  for (const int mode : {-1, 3, 7, 9}) {
    const std::string body =
        body_of(page(fmt::format("BT /T 20 Tf {} Tr 5 5 Td (l) Tj ET 0 0 9 9 re f", mode),
                     "/Font << /T << /Subtype /Type1 /BaseFont /Courier >> >>"));
    // Modes -1 and 3 leave no trace of the text, so the body is the square alone. In the others
    // the square lies inside the clip, which stays in force after ET.
    if (mode < 4) {
      EXPECT_EQ(body, square) << mode;
    } else {
      EXPECT_THAT(
          body, testing::StartsWith(R"(<defs><clipPath id="c0" clipPathUnits="userSpaceOnUse"><path d="M1)"));
      EXPECT_THAT(body, testing::EndsWith(R"svg(<g clip-path="url(#c0)">)svg" + square + "</g>")) << mode;
    }
  }
}

TEST(SvgDocument, ReadsContentsThatReferToAnArray) {
  // The path starts in one stream and is filled in the next, so both must be read as one content.
  // The rectangle 1 2 3 4 has its far corner at 1 + 3 and 2 + 4.
  const PdfBuilder file = page("", "", "/Contents 5 0 R")
                              .object(5, "[6 0 R 7 0 R]")
                              .stream(6, "", "1 2 3 4 re")
                              .stream(7, "", "f");
  EXPECT_THAT(svg(file), HasSubstr(R"(<path d="M1 2 L4 2 L4 6 L1 6 Z ")"));
}

TEST(SvgDocument, OneLongOperationCanBeStopped) {
  int polls = 0;
  // Lets 19 polls pass and refuses from the 20th on. The diagonal is about 141 points long and
  // breaks into some 7000 round-capped dashes, so the stroke itself has to poll while it works.
  const StopTest stop([&]() -> Status { return ++polls < 20 ? Status{} : fail("stopped"); });
  // Were the stroke not stopped, the open clip would be the failure.
  const PdfBuilder file = page("[0.01] 0 d 1 J 0 0 m 100 100 l S W");
  EXPECT_EQ(error_of(svg_file(file, at_dpi(), {{.stop = stop}})), "stopped");
}

TEST(SvgDocument, BoundsWorkThatWritesNothing) {
  std::string content;
  // Setting the line width writes nothing, so the size of the output alone would not end this. The
  // output limit must therefore bound the work as well.
  for (int i = 0; i < 5000; ++i) content += "1 w ";
  EXPECT_THAT(error_of(svg_file(page(content), {.output_byte_limit = 1000})), HasSubstr("work limit"));
}

}  // namespace
}  // namespace vexa::test
