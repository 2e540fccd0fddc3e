#include "svg_fixture.h"

namespace vexa::test {
namespace {

using testing::HasSubstr;
using testing::Not;

TEST(SvgDocument, FollowsTheScaleOptions) {
  const PdfBuilder sideways = page("", "", "/MediaBox [0 0 200 100] /Rotate 450");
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
  EXPECT_THAT(svg(page("/S sh", axial_shading("/Coords [0 0 100 0]", stitched))),
              HasSubstr(R"svg(<stop offset="0.3" stop-color="rgb(0,0,255)"/>)svg"
                        R"svg(<stop offset="0.3" stop-color="rgb(255,0,0)"/>)svg"));
  EXPECT_THAT(
      svg(page("/S sh", axial_shading("/Coords [0 0 100 0]",
                                      "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] /N 0.2 >>"))),
      HasSubstr(R"(<stop offset="0.001953125")"));
  EXPECT_THAT(svg(page("/S sh", axial_shading("/Coords [200 0 300 0]"))), Not(HasSubstr("<defs>")));
}

TEST(SvgDocument, FallsBackOnlyForTransparencyInANonIsolatedGroup) {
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

TEST(SvgDocument, ReadsContentsThatReferToAnArray) {
  const PdfBuilder file = page("", "", "/Contents 5 0 R")
                              .object(5, "[6 0 R 7 0 R]")
                              .stream(6, "", "1 2 3 4 re")
                              .stream(7, "", "f");
  EXPECT_THAT(svg(file), HasSubstr(R"(<path d="M1 2 L4 2 L4 6 L1 6 Z ")"));
}

TEST(SvgDocument, OneLongOperationCanBeStopped) {
  int polls = 0;
  const StopTest stop([&]() -> Status { return ++polls < 20 ? Status{} : fail("stopped"); });
  // Were the stroke not stopped, the open clip would be the failure.
  const PdfBuilder file = page("[0.01] 0 d 1 J 0 0 m 100 100 l S W");
  EXPECT_EQ(error_of(svg_file(file, at_dpi(), {{.stop = stop}})), "stopped");
}

TEST(SvgDocument, BoundsWorkThatWritesNothing) {
  std::string content;
  for (int i = 0; i < 5000; ++i) content += "1 w ";
  EXPECT_THAT(error_of(svg_file(page(content), {.output_byte_limit = 1000})), HasSubstr("work limit"));
}

}  // namespace
}  // namespace vexa::test
