/*
 * Checks the removal of text, either all of it or only the invisible part, from page content and
 * from the forms that pages paint. Most tests build a small PDF, strip it, and compare the new
 * content stream or an error message. Others write the file out and ask mutool for its words, or
 * compare the rendered picture before and after. The rest count objects and set tight budgets, to
 * show that shared and nested forms are copied once for each need and not once for each time they
 * are painted.
 */
#include "ocr/searchable/redo/strip_text.h"

#include "base/text.h"
#include "edited_pdf.h"
#include "ocr/searchable/page_text.h"
#include "pdf/edit/content_access.h"

namespace vexa::ocr {
namespace {

using test::EditedPdf;
using test::error_of;
using test::must;
using test::PdfBuilder;
using enum StrippedText;

constexpr std::string_view form = "/Subtype /Form /BBox [0 0 100 100]";
constexpr std::string_view fonts = "/Font << /F << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>";

// The first page's new content on one line, or the failure.
std::string stripped(const PdfBuilder& builder, StrippedText which, const pdf::EditLimits& limits = {}) {
  EditedPdf edited(builder);
  const Status status = strip_text(edited.document, edited.document.pages, which, limits);
  if (!status) return status.error().message;
  return replace_all(as_text(edited.document.find_stream(edited.at(3).value.get("Contents"))->stream->view()),
                     "\n", "|");
}

// Extraction also finds text that is drawn invisibly, which lets the tests see whether it is
// really gone. Each word ends in a semicolon, so an empty result means no words at all.
std::string words_of(ByteView file) {
  const std::string text = test::ask_mutool("draw -q -F txt -o -", file);
  std::string words;
  for (const std::string_view word : split_white_space(text)) words += fmt::format("{};", word);
  return words;
}

// Only the showing of text is removed; operators that set state stay, because later content may
// depend on them. The " operator therefore leaves its spacings and line move behind as Tw, Tc and
// T*. A visible string after a removed one is accepted if Td or ' places it anew, and refused
// otherwise, since it would start where the removed text ended. Mode 7 adds text to the clipping
// path, so removing that would change what is painted later.
TEST(StripText, FollowsTheTextState) {
  const struct {
    std::string_view content;
    StrippedText which;
    std::string_view expected;
  } cases[] = {
      {"BT /F 12 Tf 3 Tr 10 10 Td (old) Tj [(a)] TJ ET", invisible, "BT|/F 12 Tf|3 Tr|10 10 Td|ET"},
      {"BT (a) Tj ET", invisible, "BT|(a) Tj|ET"},
      {"BT (a) Tj ET", all, "BT|ET"},
      {"Q q 3 Tr Q (x) Tj", invisible, "Q|q|3 Tr|Q|(x) Tj"},
      {"1 2 (x) \" (y) '", all, "1 Tw|2 Tc|T*|T*"},
      {"3 Tr (a) Tj 0 Tr 1 1 Td (b) Tj", invisible, "3 Tr|0 Tr|1 1 Td|(b) Tj"},
      {"3 Tr (a) Tj 0 Tr (b) ' (c) Tj", invisible, "3 Tr|0 Tr|(b) '|(c) Tj"},
      {"/Absent Do", all, "/Absent Do"},
      {"3 Tr (a) Tj 0 Tr (b) Tj", invisible, "Redo OCR requires an explicit position after invisible text"},
      {"7 Tr (a) Tj", invisible, "Redo OCR cannot remove text used as a clipping path"},
      {"1 (x) \"", all, "Invalid PDF text operator"},
      {"Tr", all, "Missing text rendering mode"},
      {"3.0 Tr", all, "object has wrong type; expected type Integer but found type Real"},
      {"Do", all, "Missing PDF form name"},
  };
  // The content is printed on failure, as the cases have no names.
  for (const auto& [content, which, expected] : cases) {
    EXPECT_EQ(stripped(PdfBuilder::one_page(content), which), expected) << content;
  }
}

TEST(StripText, JoinsStreamsApartAndRefusesUndecodableOnes) {
  PdfBuilder builder = PdfBuilder::one_page("q Q", "/Contents [4 0 R 5 0 R]");
  // The streams must be parted when joined, or Q and BT would run together into one unknown
  // operator.
  EXPECT_EQ(stripped(builder.stream(5, "", "BT ET"), all), "q|Q|BT|ET");
  // Object 5 is now given data that does not decode. The strip must then fail as a whole and not
  // go on with the first stream alone.
  EXPECT_EQ(stripped(builder.stream(5, "/Filter /FlateDecode", "x\x9C\xFF\xFF"), all),
            "invalid Flate stream");
}

// Form A sets no rendering mode, so it takes that of the content that paints it: visible the first
// time, mode 3 the second. One form thus needs two versions, and only the invisible one loses its
// text. The rectangle in the other form must survive while its text goes.
TEST(StripText, LeavesThePictureAsItWasHoweverOftenItRuns) {
  // The form is painted visibly and invisibly. The second has the name that the first copy would get.
  Bytes file = PdfBuilder::one_page(
                   "q 9 0 0 9 80 80 cm BI /W 2 /H 1 /CS /G /BPC 8 ID \x20\x80 EI Q /A Do q 3 Tr 1 0 0 1 0 20 "
                   "cm /A Do Q /VexaRedo7 Do",
                   fmt::format("/Resources << {} /XObject << /A 5 0 R /VexaRedo7 6 0 R >> >>", fonts))
                   .stream(5, form, "BT /F 9 Tf 5 5 Td (shown) Tj ET")
                   .stream(6, form, "50 50 9 9 re f BT /F 9 Tf 3 Tr 5 70 Td (hidden) Tj ET")
                   .bytes();
  const std::string picture = test::picture_of(file);
  // Makes sure that the hidden word can be found beforehand; otherwise its absence later would
  // prove nothing.
  ASSERT_THAT(words_of(file), testing::HasSubstr("hidden"));
  // The second run starts from the output of the first, so it meets the names that the first run
  // added.
  for (int run = 0; run < 2; ++run) {
    EditedPdf edited(file);
    ASSERT_OK(strip_text(edited.document, edited.document.pages, invisible, {}));
    file = edited.written();
    EXPECT_EQ(words_of(file), "shown;");
    EXPECT_TRUE(test::picture_of(file) == picture);
  }
}

// Both pages share one content stream and one inherited form. Taking the text from the second must
// therefore work on copies, or the first would lose its text too.
TEST(StripText, RenderCopyLosesTheTextOfChosenPagesOnly) {
  const EditedPdf original(
      PdfBuilder::one_page("/A Do")
          .object(2, fmt::format("<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 /MediaBox [0 0 99 99] "
                                 "/Resources << {} /XObject << /A 5 0 R >> >> >>",
                                 fonts))
          .stream(5, form, "BT /F 9 Tf (shared) Tj ET")
          .object(6, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>"));
  // Selects the last page only; index 0 below is the page that was not chosen.
  const EditedPdf copy(
      must(make_text_free_render_copy(original.document, std::span(original.document.pages).last(1), {})));
  EXPECT_TRUE(must(page_has_text(copy.document, copy.document.pages[0], {})));
  EXPECT_FALSE(must(page_has_text(copy.document, copy.document.pages[1], {})));
}

// Builds a chain of forms in objects 5 to 4 + levels, each with resources that name the next as N.
// With 64 levels the last is object 68, which is empty and ends the chain.
PdfBuilder nested_forms(int levels, std::string_view content) {
  const auto resources = [](int next) {
    return fmt::format("/Resources << /XObject << /N {} 0 R >> >>", next);
  };
  PdfBuilder builder = PdfBuilder::one_page("/N Do", resources(5));
  for (int number = 5; number < 4 + levels; ++number) {
    builder.stream(number, fmt::format("{} {}", form, resources(number + 1)), content);
  }
  return builder.stream(4 + levels, form, "");
}

TEST(StripText, IsBounded) {
  // A depth of 64 is the most that is accepted. The page then paints a copy under a new name, even
  // though no form here holds text.
  EXPECT_THAT(stripped(nested_forms(64, "/N Do"), all), testing::StartsWith("/VexaRedo"));
  EXPECT_EQ(stripped(nested_forms(65, "/N Do"), all), "PDF resource depth limit exceeded");
  // The content is one byte over the budget.
  EXPECT_EQ(stripped(PdfBuilder::one_page(std::string(5001, ' ')), all, {.working_bytes = 5000}),
            pdf::content_limit_exceeded);

  // Forms that each paint the next twice cost what they hold, since each is copied once.
  EditedPdf doubling(nested_forms(60, "/N Do /N Do"));
  ASSERT_OK(strip_text(doubling.document, doubling.document.pages, all, {.working_bytes = 1 << 20}));
  EXPECT_LT(doubling.document.objects().size(), 200U);

  // A form is copied for each rendering mode that it is painted in.
  std::string modes;
  for (int mode = 0; mode < 8; ++mode) modes += fmt::format("{} Tr /A Do ", mode);
  std::string moves;
  for (int move = 0; move < 40'000; ++move) moves += "0 0 m\n";
  // The form holds 40,000 * 6 = 240,000 bytes. One copy fits the budget of 1 MiB set below, but
  // eight come to 1,920,000 bytes and do not.
  const PdfBuilder many_copies =
      PdfBuilder::one_page(modes, "/Resources << /XObject << /A 5 0 R >> >>").stream(5, form, moves);
  // The stop must be noticed while the copies are being made, not just at the start.
  EXPECT_EQ(stripped(many_copies, all, {.stop = test::stop_after(20)}), "stopped");
  EditedPdf edited(many_copies);
  EXPECT_EQ(error_of(strip_text(edited.document, edited.document.pages, all, {.working_bytes = 1 << 20})),
            pdf::content_limit_exceeded);
}

TEST(StripText, CopiesWhatPagesShareOnce) {
  // Each page paints a form that inherits the resources of the page, and one that has its own.
  PdfBuilder builder;
  std::string kids;
  for (int page = 10; page < 50; ++page) {
    builder.object(page, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
    kids += fmt::format("{} 0 R ", page);
  }
  // Makes each form large enough for needless copies to show in the budget.
  const std::string padding(10'000, ' ');
  builder
      .object(2, fmt::format("<< /Type /Pages /Kids [{}] /Count 40 /MediaBox [0 0 99 99] "
                             "/Resources << {} /XObject << /A 5 0 R /B 6 0 R >> >> >>",
                             kids, fonts))
      .stream(4, "", "/A Do /B Do 3 Tr /A Do /B Do")
      .stream(5, form, padding + "BT /F 9 Tf 5 5 Td (inheriting) Tj ET")
      .stream(6, fmt::format("{} /Resources << {} >>", form, fonts), padding + "BT /F 9 Tf (owning) Tj ET");
  EditedPdf edited(builder);
  const std::size_t objects = edited.document.objects().size();
  // Two forms in two modes make four copies, or about 40,000 bytes. Copying them again for each of
  // the 40 pages would take about 1,600,000, far beyond the 200,000 allowed.
  ASSERT_OK(strip_text(edited.document, edited.document.pages, all, {.working_bytes = 200'000}));
  // New content for each page, and a copy of each form for each rendering mode.
  EXPECT_EQ(edited.document.objects().size(), objects + 40 + 4);
  EXPECT_EQ(words_of(edited.written()), "");
}

}  // namespace
}  // namespace vexa::ocr
