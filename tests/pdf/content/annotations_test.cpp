/*
 * Checks how annotations and form fields are painted, by putting one of them on an otherwise empty
 * page, painting it into a recording device and comparing the text that comes out. annotate()
 * supplies the page with a few shared forms and cuts off the page's own operators, and field()
 * builds on it with a widget that has a rectangle and a text style. What is drawn, and in which
 * order, is read from the trace, where text lands from the glyph matrices, and limits from the
 * error.
 */
#include "recording_device.h"

namespace vexa::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// Object 5 is a form of 10 by 10, 6 the same turned a quarter, 7 an empty one, 8 a field that is its own
// parent, 9 a form whose resources are a number, and 10 cannot be read.
Recording annotate(std::string_view entries) {
  Recording recording = record(PdfBuilder::one_page("", fmt::format("/Annots [<< {} >>]", entries))
                                   .stream(5, "/Subtype /Form /BBox [0 0 10 10]", "")
                                   .stream(6, "/Subtype /Form /BBox [0 0 10 10] /Matrix [0 1 -1 0 0 0]", "")
                                   .stream(7, "/Subtype /Form /BBox [0 0 0 0]", "")
                                   .object(8, "<< /Parent 8 0 R >>")
                                   .stream(9, "/Subtype /Form /BBox [0 0 10 10] /Resources 1", "")
                                   .object(10, "<< /Q"));
  // The empty page records "q, Q" ahead of the annotation. When nothing follows, the trace has
  // only four characters and erase() clears it, as it clamps the count, so an annotation that
  // shows nothing leaves an empty trace.
  recording.trace.erase(0, std::string_view("q, Q, ").size());
  return recording;
}

// Courier at size 10 advances by 6.
Recording field(std::string_view entries, std::string_view rect = "0 0 100 20") {
  return annotate(fmt::format("/Subtype /Widget /Rect [{}] /DA (/Cour 10 Tf 0 g) {}", rect, entries));
}

TEST(Annotations, MapAppearanceStreamsOntoTheirRectangles) {
  // The corners come in reverse order and still give a rectangle of 20 by 40 at 100 100, so the 10
  // by 10 box is scaled by 2 and 4.
  EXPECT_EQ(annotate("/Rect [120 140 100 100] /AP << /N 5 0 R >>").trace,
            "group 0 0 10 10 at 2 0 0 4 100 100, end");
  // The form's matrix turns its box to -10..0 by 0..10. Scaling by 2 and 4 makes that -20..0 by
  // 0..40, and the shift by 20 moves it onto the rectangle.
  EXPECT_EQ(annotate("/Rect [0 0 20 40] /AS /On /AP << /N << /Off 5 0 R /On 6 0 R >> >>").trace,
            "group 0 0 10 10 at 0 4 -2 0 20 0, end");
}

TEST(Annotations, SkipWhatShowsNothing) {
  for (const char* entries :
       {"/F 2 /AP << /N 5 0 R >>", "/F 32 /AP << /N 5 0 R >>", "/AP << /N 7 0 R >>",
        "/AS /Off /AP << /N << /Yes 5 0 R >> >>", "/Subtype /Text /AP << /N << /Yes 5 0 R >> >>",
        "/Subtype /Link", "/Subtype /Widget /FT /Sig", "/Subtype /Underline",
        "/Subtype /Square /BS << /W 0 >>"}) {
    const Recording recording = annotate(fmt::format("/Rect [0 0 9 9] {}", entries));
    EXPECT_EQ(recording.error, no_error) << entries;
    EXPECT_EQ(recording.trace, "") << entries;
  }
}

TEST(Annotations, FailWhenMalformed) {
  for (const char* entries :
       {"/F (x)", "/Subtype (Square)", "/Subtype /Line", "/Subtype /Square /C [1 1]",
        "/Subtype /Square /Border [0 0 1 [0 0]]", "/Subtype /Highlight /QuadPoints [1 2 3 4]",
        "/Subtype /Squiggly /QuadPoints [0 0 1e6 0 0 1 1 1]", "/Subtype /Widget /Parent 8 0 R",
        "/Subtype /Widget /FT /Tx /MK << /R 45 >>", "/Subtype /Widget /FT /Btn /Ff 65536 /MK << /TP 7 >>",
        "/Subtype /Widget /FT /Btn /Ff 65536 /MK << /TP 1 /IF << /SW /X >> >>",
        "/Subtype /Widget /FT /Btn /Ff 65536 /MK << /TP 1 /I 9 0 R >>"}) {
    EXPECT_NE(annotate(fmt::format("/Rect [0 0 9 9] {}", entries)).error, no_error) << entries;
  }
}

// Of 65536 numbers, the rectangle takes 4 and the path 1 more than it holds.
TEST(Markup, StopsAtItsNumberBudget) {
  const auto ink = [](int pairs) {
    std::string points;
    for (int i = 0; i < pairs; ++i) points += "1 2 ";
    return annotate(fmt::format("/Rect [0 0 9 9] /Subtype /Ink /InkList [[{}]]", points)).error;
  };
  // 32765 pairs are 65530 numbers, and 5 more make 65535. One more pair gives 65537, which is over
  // the limit.
  EXPECT_EQ(ink(32765), no_error);
  EXPECT_EQ(ink(32766), "too many numbers in an annotation");
}

TEST(Markup, IsDrawnFromItsGeometry) {
  // Highlight corners come as two rows, so the last two are swapped to keep the outline from
  // crossing itself. The square's border of 2 moves in by 1, which leaves 18 by 8. The circle has
  // radii 10 and 5, and 0.5523 of each gives the control points 10 + 5.523 and 5 + 2.7615.
  const std::pair<const char*, const char*> cases[] = {
      {"/Highlight /CA 0.5 /QuadPoints [0 5 7 5 0 0 7 0]",
       "group 0 0 7 5 at 1 0 0 1 0 0, alpha 0.5 0.5 blend 1, 1 1 0 rg, 1 w, 0 5 m, 7 5 l, 7 0 l, 0 0 l, h, "
       "f, end"},
      {"/Squiggly /QuadPoints [0 5 7 5 0 0 7 0]", "0 G, 1 w, 0 2 m, 2 0 l, 4 2 l, 6 0 l, 7 1 l, S"},
      {"/Square /C [1 0 0] /BS << /W 2 /S /D >>", "2 w, 1 0 0 RG, [ 3 ] 0 d, 1 1 18 8 re, s"},
      {"/Circle /IC [0.5] /Border [0 0 0]", "0.5 g, 10 10 m, 15.523 10 20 7.7615 20 5 c"},
      {"/Ink /InkList [[1 2] []]",
       "group -0.5 -0.5 20.5 10.5 at 1 0 0 1 0 0, alpha 1 1 blend 0, 1 w, 0 G, 1 2 m, 1 2 l, S, end"},
      {"/Text", "group 0 -14 24 10 "}};
  for (const auto& [entries, trace] : cases) {
    EXPECT_THAT(annotate(fmt::format("/Rect [0 0 20 10] /Subtype {}", entries)).trace, HasSubstr(trace));
  }
}

TEST(Fields, AlignWrapAndCombTheirText) {
  EXPECT_THAT(field("/FT /Tx /Q 2 /V <FEFF20AC0416>").glyphs,
              ElementsAre("\x80 10 0 0 10 87 7", "? 10 0 0 10 93 7"));
  EXPECT_THAT(field("/FT /Tx /Ff 8192 /V (a) /MK << /R 450 >>").glyphs, ElementsAre("* 0 10 -10 0 53 1"));
  // A margin of 1 on each side of 15 leaves 13, room for two letters of 6. The word bcd is
  // therefore split, and CR LF counts as one line break.
  EXPECT_THAT(field("/FT /Tx /Ff 4096 /V (a bcd\\r\\ne)", "0 0 15 50").glyphs,
              ElementsAre("a 10 0 0 10 1 41", "b 10 0 0 10 1 29", "c 10 0 0 10 7 29", "d 10 0 0 10 1 17",
                          "e 10 0 0 10 1 5"));
  // Four cells of 25 hold two letters, so centring leaves the first cell empty. The a is centred
  // between 25 and 50: 37.5 - 3 = 34.5.
  const Recording comb = field("/FT /Tx /Ff 16777216 /MaxLen 4 /Q 1 /V (ab) /MK << /BC [0] >>");
  EXPECT_THAT(comb.glyphs, ElementsAre("a 10 0 0 10 34.5 7", "b 10 0 0 10 59.5 7"));
  EXPECT_THAT(comb.trace,
              HasSubstr("25 0 m, 25 20 l, S, 50 0 m, 50 20 l, S, 75 0 m, 75 20 l, S, 2 2 96 16 re, W, n"));
  // Size 0 asks for a size that fits: 5 less two margins of 1 leaves 3, the width of one letter at
  // size 5.
  EXPECT_THAT(field("/FT /Tx /DA (/Cour 0 Tf) /V (a)", "0 0 5 20").glyphs, ElementsAre("a 5 0 0 5 1 8.5"));
}

TEST(Fields, DrawFreeTextAsAMultilineField) {
  const Recording note =
      annotate("/Subtype /FreeText /Rect [0 0 40 30] /CA 0.5 /DA (/Cour 10 Tf 1 0 0 rg) /Contents (a\\rb)");
  EXPECT_THAT(note.trace, HasSubstr("group 0 0 40 30 at 1 0 0 1 0 0, alpha 0.5 0.5 blend -1, 1 0 0 RG, 1 w, "
                                    "0.5 0.5 39 29 re, S, 2 2 36 26 re, W, n, 1 0 0 rg"));
  EXPECT_THAT(note.glyphs, ElementsAre("a 10 0 0 10 2 20", "b 10 0 0 10 2 8"));
}

TEST(Fields, InheritFromAtMost127Ancestors) {
  const auto field_under = [](int parents) {
    // The widget's parent is object 10, and each object points to the next up to 9 + parents,
    // which alone has the type and the value. The text can show only if the whole chain is walked.
    PdfBuilder builder = PdfBuilder::one_page(
        "", "/Annots [<< /Subtype /Widget /Rect [0 0 100 20] /DA (/Cour 10 Tf 0 g) /Parent 10 0 R >>]");
    for (int i = 1; i < parents; ++i) builder.object(9 + i, fmt::format("<< /Parent {} 0 R >>", 10 + i));
    builder.object(9 + parents, "<< /FT /Tx /V (a) >>");
    return record(builder);
  };
  EXPECT_THAT(field_under(127).glyphs, ElementsAre("a 10 0 0 10 1 7"));
  EXPECT_EQ(field_under(128).error, "form fields nested too deeply");
}

TEST(Fields, DoNotDependOnTheEncodingOfAStandardFont) {
  const auto right_aligned = [](std::string_view font_entries, std::string_view text) {
    const std::string widget = "/Subtype /Widget /FT /Tx /Rect [0 0 100 20] /Q 2";
    const std::string font = fmt::format("/BaseFont /Times-Roman {}", font_entries);
    return record(PdfBuilder::one_page("", fmt::format("/Annots [<< {} /V {} >>]", widget, text))
                      .catalog(fmt::format("/AcroForm << /DA (/F 10 Tf) /DR << /Font << /F << {} >> >> >> >>",
                                           font)))
        .glyphs;
  };
  // StandardEncoding has a wider letter at the code of e acute, which is 4.44 wide here.
  EXPECT_THAT(right_aligned("", "<E9>"), ElementsAre(HasSubstr(" 94.56 ")));
  // The width of 722 is not used here, as it would put the letter at 99 - 7.22 = 91.78. The 900
  // given for a below is used: 99 - 9 = 90.
  EXPECT_THAT(right_aligned("/FirstChar 233 /Widths [722]", "<E9>"), ElementsAre(HasSubstr(" 94.56 ")));
  EXPECT_THAT(right_aligned("/FirstChar 97 /Widths [900]", "(a)"), ElementsAre("a 10 0 0 10 90 7"));
}

TEST(Fields, ShowChoicesAndButtonStates) {
  EXPECT_THAT(field("/FT /Ch /Ff 131072 /Opt [[(1) (x)] [(2) (y)]] /V (2)").glyphs,
              ElementsAre("y 10 0 0 10 1 7"));
  // /TI 1 makes b the first row. Rows are 12 high from y 19 down, so c lies from -5 to 7 and is
  // drawn although partly cut off, while d would lie wholly outside.
  const Recording list = field("/FT /Ch /Opt [(a) (b) (c) (d)] /TI 1 /V (c)");
  EXPECT_THAT(list.glyphs, ElementsAre("b 10 0 0 10 1 11", "c 10 0 0 10 1 -1"));
  EXPECT_THAT(list.trace, HasSubstr("0 0.2 0.443137 rg, 1 -5 98 12 re, f, 1 g, glyph"));

  EXPECT_THAT(field("/FT /Btn /AS /Yes /Q 10 0 R").trace, HasSubstr("glyph ZapfDingbats"));
  EXPECT_THAT(field("/FT /Btn /AS /Off").glyphs, IsEmpty());
  const Recording radio = field("/FT /Btn /Ff 32768 /AS /On");
  EXPECT_THAT(radio.glyphs, IsEmpty());
  EXPECT_THAT(radio.trace, HasSubstr("0 g, 50 14.5 m, 47.51465 14.5 45.5 12.48535 45.5 10 c"));
  EXPECT_THAT(field("/FT /Tx /BS << /S /B >> /MK << /BG [1 1 0] >>").trace,
              HasSubstr("0.5 0.5 0 rg, 1 1 m, 99 1 l, 99 19 l, 98 18 l, 98 2 l, 2 2 l, f"));
}

TEST(Fields, InheritPastNullValuesAndBoundWhatTheyRead) {
  EXPECT_THAT(field("/FT /Tx /V null /Parent << /V (x) >>").glyphs, ElementsAre("x 10 0 0 10 1 7"));
  const auto dashed = [](int lengths) {
    std::string dash;
    for (int i = 0; i < lengths; ++i) dash += "1 ";
    return field(fmt::format("/FT /Tx /BS << /S /D /D [{}] >> /MK << /BC [0] >>", dash));
  };
  EXPECT_THAT(dashed(256).trace, HasSubstr("[ 1 1 1 "));
  EXPECT_EQ(dashed(257).error, "too many numbers in an annotation");

  // The texts of one widget share 65,536 bytes.
  const auto valued = [](std::size_t second) {
    // Two values of 32768 bytes fill the budget exactly, so one more byte fails although neither
    // text is too long by itself.
    return field(fmt::format("/FT /Ch /V [({}) ({})]", std::string(32768, 'a'), std::string(second, 'b')));
  };
  EXPECT_EQ(valued(32768).error, no_error);
  EXPECT_EQ(valued(32769).error, "too much text in a form field");
}

TEST(Fields, FitButtonIcons) {
  // The rectangle is 40 by 20 with a border of 1. Fitted into 38 by 18, the 10 by 10 icon grows by
  // 1.8 and is centred at 1 + (38 - 18) / 2 = 11. /FB true ignores the border, and /SW /B leaves a
  // small icon at its size. A caption below takes 12 of the 18, so 6 remain for the icon, hence
  // 0.6.
  const std::pair<const char*, const char*> cases[] = {
      {"/TP 1", "at 1.8 0 0 1.8 11 1"},
      {"/TP 1 /IF << /S /A /FB true >>", "at 4 0 0 2 0 0"},
      {"/TP 1 /IF << /SW /B /A [0 1] >>", "at 1 0 0 1 1 9"},
      {"/TP 2 /CA (a)", "at 0.6 0 0 0.6 17 13, end, end, 2 1 36 12 re"},
      {"/TP 4 /CA (a)", "at 1.8 0 0 1.8 7 1, end, end, 31 2 8 16 re"}};
  for (const auto& [entries, trace] : cases) {
    const std::string button = fmt::format("/FT /Btn /Ff 65536 /MK << /BC [0] /I 5 0 R {} >>", entries);
    EXPECT_THAT(field(button, "0 0 40 20").trace, HasSubstr(trace));
  }
}

}  // namespace
}  // namespace vexa::test
