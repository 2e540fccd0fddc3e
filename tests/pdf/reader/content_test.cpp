/*
 * Feeds short pieces of content to the functions that join the streams of a page, cut out inline
 * images and extract plain text. The image tests hinge on where the data ends, since a wrong end
 * would turn image bytes into operators or swallow operators that follow. Cases are mostly tables
 * of input and expected text, in which "fails" stands for a result without a value.
 */
#include "fixtures.h"
#include "pdf/reader/content_streams.h"
#include "pdf/reader/inline_image.h"
#include "pdf/reader/plain_text.h"

namespace vexa::pdf {
namespace {

using namespace std::string_literals;

TEST(PageContent, KeepsTheTokensOfItsStreamsApart) {
  auto document = PdfBuilder().stream(5, "", "Q").stream(6, "", "q").object(7, "[6 0 R 5 0 R]").open();
  const auto content = [&](std::string_view value) {
    const auto data = load_page_content(document, parse_value(fmt::format("<< /Contents {} >>", value)));
    return data ? text_of(*data) : "fails";
  };
  EXPECT_EQ(content("[5 0 R 6 0 R]"), "Q\nq");
  EXPECT_EQ(content("7 0 R"), "q\nQ");
  EXPECT_EQ(content("5 0 R"), "Q");
  // A reference to an absent object counts as an empty stream and still gets its separator. An
  // entry that is no reference, or leads to something other than a stream, fails the whole page
  // below.
  EXPECT_EQ(content("[5 0 R 99 0 R]"), "Q\n");
  for (const char* value : {"null", "[]", "99 0 R"}) EXPECT_EQ(content(value), "") << value;
  for (const char* value : {"[5 0 R 1]", "<< >>", "2 0 R", "[2 0 R]"})
    EXPECT_EQ(content(value), "fails") << value;
}

TEST(InlineImage, LeavesTheFollowingOperatorsIntact) {
  const std::string trap = " EI Q ";  // Six bytes that look like the end.
  // The trap is six bytes, and the first dictionaries ask for just that: 3 * 2 gray bytes, 1 * 2 *
  // 3 for RGB, where the full names win over /W 9, 3 * 4 * 4 bits for CMYK, and two rows of 17
  // bits padded to 3 bytes each. The components of /Cs1 are unknown to the reader, which gets only
  // a lexer and a budget.
  const std::pair<std::string, std::string> cases[] = {
      {"/W 3 /H 2 /CS /G /BPC 8", trap},
      {"/Width 1 /Height 2 /ColorSpace /DeviceRGB /W 9", trap},
      {"/W 3 /H 1 /CS /CMYK /BPC 4 /F []", trap},
      {"/IM true /W 17 /H 2", trap},
      {"/W 3 /H 2 /CS [/Indexed /RGB 1 <000000ffffff>]", trap},
      {"/W 3 /H 2 /CS /Cs1", trap},
      {"/W 2 /H 1 /CS [/ICCBased 9 0 R]", trap},
      {"/W 3 /H 1 /CS /Cs1 /BPC 4", trap},
      {"/W 2 /H 1 /CS /Cs1", "\0\0\0\0\0\0"s},
      {"/W 2 /H 1 /CS /Cs1", "123"},
      {"/W 1 /H 1 /CS /G", "longer than declared"},
      {"/F /Fl", deflated(trap, MAX_WBITS, 0)},
      {"/F [/A85 /Fl]", trap + "~>"},
      {"/F /RL", "\5" + trap + "\x80"},
      {"/F /DCT", "\xFF\xD8\xFF\xFE\0\x08"s + trap + "\xFF\xD9"},
      {"/F /CCF", "a EI \x80 EIx"},
  };
  for (const auto& [dictionary, data] : cases) {
    const std::string content = fmt::format("{} ID {}\nEI Q", dictionary, data);
    PdfLexer lexer(as_bytes(content));
    PdfBudget budget;
    EXPECT_EQ(as_text(must(read_inline_image(lexer, budget)).data), data) << dictionary;
    // The newline before EI is not part of the data, and the lexer must stop directly behind EI.
    EXPECT_EQ(as_text(lexer.rest()), " Q") << dictionary;
  }
}

TEST(InlineImage, FailsForABrokenDictionaryOrLength) {
  // In the third, 81 bytes are due. In the fourth, the length byte 5 promises six bytes, more than
  // follow.
  for (const char* content :
       {"/W 1", "/W 1 H ID x EI", "/W 9 /H 9 ID x EI", "/F /RL ID \5x EI", "/F /Fl ID x\x9C\xFF EI"}) {
    PdfLexer lexer(as_bytes(content));
    PdfBudget budget;
    EXPECT_EQ(error_of(read_inline_image(lexer, budget)), "invalid PDF content stream") << content;
  }
}

TEST(InlineImage, PaysForScanningTheSameBytesAgain) {
  // Neither content reaches 60,000 bytes, far below the limit of 1,048,576, so only charging for
  // repeated scans can use it up.
  for (const char* image : {"BI /F /A85 ID x EI ", "BI /W 1 /H 1 /CS /G ID x% EI "}) {
    PdfBudget budget({.decoded_bytes = 1 << 20});
    EXPECT_FALSE(extract_plain_text(as_bytes(repeat(image, 2000)), budget));
    EXPECT_TRUE(budget.decoded_limit_hit());
  }
}

TEST(PlainText, FollowsTheVerticalPosition) {
  // At size 24, a drop of 30 is one line and a drop of 100 leaves a blank one. TD also sets the
  // leading that T* then uses. Text outside BT and ET is dropped, and a parenthesis in image data
  // must not count as the syntax error it is in the last case.
  const std::pair<const char*, const char*> cases[] = {
      {"BT /F 24 Tf 0 700 Td (Hello) Tj 0 -100 Td (World) Tj ET", "Hello\n\nWorld"},
      {"BT /F 24 Tf 0 700 Td (Hello) Tj 0 -30 Td (World) Tj ET", "Hello\nWorld"},
      {"BT 1 0 0 1 0 99 Tm (a) Tj 1 0 0 1 0 50 Tm (b) Tj ET", "a\n\nb"},
      {"BT 0 -30 TD (a) Tj T* (b) Tj 10 TL (c) ' 1 2 (d) \" ET", "a\n\nb\nc\nd"},
      {"(x) Tj BT [(A) -500 (B)] TJ <FEFF0416> Tj (\\200) Tj ET (y) '", "ABЖ€"},
      {"BI /W 1 /H 1 /CS /G ID ) EI BT (a) Tj ET", "a"},
      {"BT /F Tf ET", "fails"},
      {"BT ) ET", "fails"}};
  for (const auto& [content, text] : cases) {
    PdfBudget budget;
    EXPECT_EQ(extract_plain_text(as_bytes(content), budget).value_or("fails"), text) << content;
  }
}

}  // namespace
}  // namespace vexa::pdf
