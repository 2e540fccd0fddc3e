/*
 * Runs small pieces of page content through the painter and compares the operations, glyph
 * matrices or errors that a recording device collects. page() wraps content and resources into a
 * one-page file, and other helpers build chains of nested forms or a Type 3 font on top of it. The
 * tests cover text placement, limits on nesting and work, colours as they reach the device,
 * graphics state dictionaries and glyph procedures. When painting succeeds, the trace is enclosed
 * by the q and Q that surround the page's content.
 */
#include "recording_device.h"

namespace vexa::test {
namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

PdfBuilder page(std::string_view content, std::string_view resources = "") {
  return PdfBuilder::one_page(content, fmt::format("/Resources << {} >>", resources));
}

std::string repeat(std::string_view text, int count) {
  std::string result;
  while (count-- > 0) result += text;
  return result;
}

// Each form paints the next `fan_out` times.
PdfBuilder nested_forms(int depth, int fan_out = 1) {
  // Form i is object 9 + i and names the next one as /F. The last has no content, so its /F, which
  // leads to no object, is not painted. With a fan_out of 2, the last of 60 forms would be painted
  // 2^59 times, so such a run has to be ended by a limit.
  PdfBuilder builder = page("/F Do", "/XObject << /F 10 0 R >>");
  for (int i = 1; i <= depth; ++i) {
    builder.stream(
        9 + i,
        fmt::format("/Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /F {} 0 R >> >>", 10 + i),
        repeat("/F Do ", i < depth ? fan_out : 0));
  }
  return builder;
}

// In the first case A advances by 0.667 * 12 = 8.004 and the -500 adds 6, so B lands at 10 +
// 14.004. In the second, the scaling of 50 percent also halves the character spacing: (6.67 + 2) *
// 0.5 = 4.335. In the fourth, TD sets the line distance of 7 that the quote operators use again,
// and the space before B takes 3.336 + 4 + 1.
TEST(Text, PlacesGlyphsByEveryTextParameter) {
  // Helvetica's A and B are 667 wide, its space 278.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"BT 10 20 Td [(A) -5e2 (B)] TJ", {"A 12 0 0 12 10 20", "B 12 0 0 12 24.004 20"}},
      {"BT /None 10 Tf 50 Tz 3 Ts 2 Tc (AB) Tj", {"A 5 0 0 10 0 3", "B 5 0 0 10 4.335 3"}},
      {"0 1 -1 0 100 0 cm BT 2 0 0 2 5 0 Tm 1 Ts (AB) Tj", {"A 0 24 -24 0 98 5", "B 0 24 -24 0 98 21.008"}},
      {"BT 0 -7 TD (A) ' 4 1 ( B) \"", {"A 12 0 0 12 0 -14", "  12 0 0 12 0 -21", "B 12 0 0 12 8.336 -21"}},
      {"(A) Tj q 9 Ts Q BT 5 5 Td ET BT (B) Tj", {"A 12 0 0 12 0 0", "B 12 0 0 12 0 0"}}};
  for (const auto& [content, glyphs] : cases) {
    const Recording recording = record(page(content));
    EXPECT_EQ(recording.error, no_error) << content;
    EXPECT_EQ(recording.glyphs, glyphs) << content;
  }
}

TEST(Interpreter, EnforcesItsLimitsExactly) {
  EXPECT_EQ(record(page(repeat("q ", 256))).error, no_error);
  EXPECT_EQ(record(page(repeat("q ", 257))).error, "too many saved graphics states");
  EXPECT_EQ(record(page(repeat("1 ", 64) + "x")).error, no_error);
  EXPECT_EQ(record(page(repeat("1 ", 65) + "x")).error, "too many operands");
  EXPECT_EQ(record(nested_forms(99)).error, no_error);
  EXPECT_EQ(record(nested_forms(100)).error, "forms nested too deeply");
}

TEST(Interpreter, FailsOnBadOperandsAndResources) {
  for (const char* content :
       {"1 0 0 cm", "/F Tf", "1 1 Tf", "BT Tj", "/Missing gs", "/Missing sh", "(a) Tc", ")"}) {
    EXPECT_NE(record(page(content)).error, no_error) << content;
  }
  // A missing XObject is no error, unlike the missing graphics state and shading above, and the
  // content after it still runs.
  EXPECT_EQ(record(page("/Missing Do true")).trace, "q, /Missing Do, true, Q");
}

TEST(Interpreter, BalancesSavesSoThatNoClipOutlivesTheContent) {
  // The leading Q has nothing to restore and is dropped. The two q left open are closed at the
  // end, so three restores match three saves.
  EXPECT_EQ(record(page("Q q W n q")).trace, "q, q, W, n, q, Q, Q, Q");
}

TEST(Interpreter, RefusesFormsThatPaintEachOther) {
  const auto builder = page("/A Do", "/XObject << /A 5 0 R /B 6 0 R >>")
                           .stream(5, "/Subtype /Form /BBox [0 0 1 1]", "/B Do")
                           .stream(6, "/Subtype /Form /BBox [0 0 1 1]", "/A Do");
  EXPECT_EQ(record(builder).error, "a form or glyph paints itself");
}

TEST(Interpreter, StopsFormsThatDoubleAtTheStepLimitOrOnRequest) {
  EXPECT_EQ(record(nested_forms(60, 2), {.limits = {.parser_steps = 10'000}}).error,
            pdf::parser_steps_exceeded);
  int polls = 0;
  // Lets 50 polls pass and fails from the next one on. Its error must come back unchanged.
  const StopTest stop([&]() -> Status { return ++polls > 50 ? Status(fail("stop")) : Status(); });
  EXPECT_EQ(record(nested_forms(60, 2), {.limits = {.stop = stop}}).error, "stop");
}

TEST(Interpreter, RunsFormsAndImagesInTheirOwnScopes) {
  const auto builder =
      page("2 0 0 2 0 0 cm /F Do /I Do BI /W 1 /H 1 /BPC 8 /CS /G ID x EI",
           "/XObject << /F 5 0 R /I 6 0 R >> /Font << /T << /BaseFont /Courier >> >>")
          .stream(5, "/Subtype /Form /BBox [9 9 0 0] /Matrix [1 0 0 1 3 4]", "BT /T 1 Tf (a) Tj")
          .stream(6, "/Subtype /Image", "");
  // The form's shift by 3 4 under the scale of 2 gives 6 8, while its box is passed on with the
  // corners as written. The form has no resources and finds its font in those of the page. The
  // inline image's short names /CS and /G arrive written out.
  EXPECT_EQ(record(builder).trace,
            "q, 2 0 0 2 0 0 cm, /F Do, group 9 9 0 0 at 2 0 0 2 6 8, BT, /T 1 Tf, _ Tj, glyph Courier, end, "
            "/I Do, image, BI, image DeviceGray x, Q");
}

TEST(Colors, ReachTheDeviceInDeviceSpaces) {
  const std::string_view resources =
      "/Pattern << /P 9 0 R >> /ColorSpace << /Icc [/ICCBased 5 0 R] /Lab [/Lab << >>] /Pat [/Pattern "
      "/DeviceRGB] "
      "/Spot [/Separation /Black /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 1] /N "
      "1 >>] "
      "/Nothing [/Separation /None /DeviceGray null] >>";
  // The ICC space is replaced by the device space with as many components, here 3. Selecting /Spot
  // also sends its initial colour, a full tint, and 0.5 becomes 0 0 0 0.5 through its function.
  // The conversion has to end with the Q that restores the old space, so that 1 sc passes
  // unchanged. Colours set in the unsupported and /None spaces are dropped.
  const std::pair<const char*, const char*> cases[] = {
      {"/Icc cs 1 0 0 scn", "q, /DeviceRGB cs, 1 0 0 scn, Q"},
      {"/Spot CS 0.5 SCN", "q, /DeviceCMYK CS, 0 0 0 1 K, 0 0 0 0.5 K, Q"},
      {"q /Spot cs Q 1 sc", "q, q, /DeviceCMYK cs, 0 0 0 1 k, Q, 1 sc, Q"},
      {"/Lab cs 1 2 3 sc 0 g", "q, /Unsupported cs, 0 g, Q"},
      {"/None cs", "q, /Unsupported cs, Q"},
      {"/Nothing cs 1 scn", "q, /None cs, Q"},
      {"/Pat cs /P scn /Missing scn", "q, /Pattern cs, /P scn, pattern 9, /Missing scn, pattern 0, Q"}};
  for (const auto& [content, trace] : cases) {
    EXPECT_EQ(record(page(content, resources).stream(5, "/N 3", "")).trace, trace);
  }
}

TEST(ExtGState, BecomesOperatorsParametersAndMasks) {
  const auto apply = [](std::string_view entries) {
    return record(page("/G gs", fmt::format("/ExtGState << /G << {} >> >>", entries))
                      .stream(5, "/Subtype /Form /BBox [0 0 1 1] /Group << >>", "")
                      .stream(6, "/Subtype /Form /BBox [0 0 1 1]", "")
                      .object(7, "3"));
  };
  // The dash length given by reference is resolved, the unknown /Foo is passed over for the next
  // mode in the list, and -1 marks the stroke alpha as not set.
  EXPECT_EQ(apply("/D [[7 0 R 1] 0] /LW 2 /ca 0 /BM [/Foo /Multiply] /SMask /None").trace,
            "q, /G gs, 2 w, [ 3 1 ] 0 d, alpha 0 -1 blend 1, no mask, Q");
  EXPECT_THAT(apply("/SMask << /S /Alpha /G 5 0 R /TR /Identity >>").trace,
              EndsWith("mask 0 0 1 1 at 1 0 0 1 0 0, end, Q"));
  for (const char* entries : {"/ca 1.5", "/BM /Foo", "/D [[3 1]]", "/SMask << /S /Alpha /G 6 0 R >>",
                              "/SMask << /S /Luminosity /G 5 0 R /BC [0.5] >>"}) {
    EXPECT_NE(apply(entries).error, no_error) << entries;
  }
}

Recording show_type3(std::string_view procedure, std::string_view text = "(aba) Tj") {
  return record(
      page(fmt::format("BT /T 10 Tf {}", text), "/Font << /T 5 0 R >>")
          .object(5,
                  "<< /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] /FirstChar 97 /Widths [50 20] "
                  "/Encoding << /Differences [97 /a /b] >> /CharProcs << /a 6 0 R >> >>")
          .stream(6, "", procedure));
}

TEST(Type3, RunsTheProceduresThatExistUnderTheFontMatrix) {
  const Recording shape = show_type3("50 0 0 0 9 9 d1 1 g f");
  EXPECT_EQ(shape.error, no_error);
  // At size 10 under a font matrix of 0.01, the a advances by 5 and the b by 2, so the last a
  // stands at 7. The b has no procedure and gets no group. After d1 the colour operator 1 g is
  // left out, while after d0 it is kept.
  EXPECT_THAT(shape.trace,
              EndsWith("glyph T, glyph T, group 0 0 0 0 at 0.1 0 0 0.1 7 0, 50 0 0 0 9 9 d1, f, end, Q"));
  EXPECT_THAT(show_type3("50 0 d0 1 g f").trace, HasSubstr("d0, 1 g, f"));
  EXPECT_THAT(show_type3("50 0 d0", "3 Tr (a) Tj").trace, Not(HasSubstr("group")));
}

TEST(Type3, ChecksProceduresStrictly) {
  // A procedure has to begin with d0 or d1. A missing XObject is an error here, although page
  // content may name one.
  for (const char* procedure : {"", "0 0 m", "0 0 d0 inf g", "0 0 d0 /CS0 cs", "0 0 d0 1 1 RG",
                                "0 0 d0 /X Do", "0 0 d0 /P ri", "0 0 d0 BT (a) Tj"}) {
    EXPECT_NE(show_type3(procedure).error, no_error) << procedure;
  }
}

}  // namespace
}  // namespace vexa::test
