/*
 * Loads PDFs built in memory into an editable form, changes them, writes them back and walks their
 * page content. The tests compare the written text, an inherited value or an exact error. Content
 * goes through a ContentAccess opened on a loaded document, which hands operations to a callback
 * one at a time. Limits are tried at their exact edges, so a change in what is measured or charged
 * shows up here.
 */
#include "pdf/edit/classic_file.h"
#include "pdf/edit/content_access.h"
#include "pdf/edit/load_document.h"
#include "pdf/edit/write_document.h"
#include "pdf/reader/parser.h"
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
using testing::StartsWith;

constexpr ObjectId page{3};

TEST(EditableDocument, WritesBackWhatIsReachableAndOpensWithoutRepair) {
  // The last of two equal keys wins, so /Twice means object 900 and nothing reachable refers to
  // the string in object 7. Object 900 is never defined, yet its number counts: the next object
  // added is 901.
  const Bytes source =
      PdfBuilder::one_page("0 0 9 9 re f", "/Odd 1.50 /Twice 7 0 R /Twice 900 0 R /Data 50 0 R")
          .object(7, "(hidden)")
          .object(50, "<< /Length 51 0 R /Filter /Unknown >>\nstream\nraw\nendstream")
          .object(51, "3")
          .trailer("/Custom true")
          .bytes();
  EditableDocument document = must(load_editable_document(source));
  EXPECT_EQ(document.add_object(PdfObject::name("Pruned")).number, 901U);
  document.prune();
  const Bytes file = must(write_document(document));
  const std::string text(as_text(file));
  // Kept objects are renumbered in the order of their old numbers: 50 becomes 5 and 900 becomes 6.
  // With entry 0 that makes /Size 7.
  EXPECT_THAT(text, HasSubstr("/Odd 1.50\n/Twice 6 0 R\n/Data 5 0 R\n"));
  // The length from object 51 is written in place. The stream bytes pass through undecoded, so an
  // unknown filter does no harm.
  EXPECT_THAT(text, HasSubstr("/Length 3\n/Filter /Unknown\n>>\nstream\nraw\nendstream"));
  EXPECT_THAT(text, HasSubstr("/Size 7\n/Root 1 0 R\n/Custom true\n>>"));
  EXPECT_THAT(text, Not(testing::ContainsRegex("hidden|Pruned")));

  const test::ScratchDirectory scratch;
  // Standard error is merged into the output, so a repair warning printed ahead of the object
  // would break the StartsWith check.
  const auto shown =
      test::run_program("mutool show " + scratch.add("out.pdf", file) + " pages/1/Contents 2>&1");
  EXPECT_THAT(shown.output, StartsWith("4 0 obj"));
  EXPECT_OK(write_document(document, file.size()));
  EXPECT_EQ(error_of(write_document(document, file.size() - 1)), pdf_output_exceeded);
  EXPECT_EQ(file.capacity(), file.size());  // Measured, not grown.

  // One that is used up gives the same file, and holds no stream data afterwards.
  const ObjectId made = document.add_stream({}, Bytes(5000, 'x'));
  dictionary_set(*must(document.edit_dictionary(page)), "Made", made);
  const Bytes with_made = must(write_document(document));
  // Writing from an rvalue uses the document up, so the write that has to fail gets a copy and the
  // original is left for the successful one.
  EditableDocument copy = document;
  EXPECT_EQ(error_of(write_document(std::move(copy), with_made.size() - 1)), pdf_output_exceeded);
  const Bytes spent = must(write_document(std::move(document), with_made.size()));
  EXPECT_EQ(spent, with_made);
  EXPECT_TRUE(document.objects().empty());  // NOLINT(bugprone-use-after-move): it says it is left so.
}

TEST(EditableDocument, RefusesWhatItCannotKeepWhole) {
  const auto load = [](const PdfBuilder& builder) {
    return error_of(load_editable_document(builder.bytes()));
  };
  EXPECT_THAT(load(PdfBuilder::one_page("", "/X 5 0 R").object(5, "<< /A ) >>")), StartsWith("object 5 0: "));
  EXPECT_EQ(load(PdfBuilder::one_page("").trailer("/Encrypt << /Filter /Other >>")), encrypted_pdf_refused);
  EXPECT_EQ(load(PdfBuilder().object(2, "<< /Type /Pages /Kids [<< /Type /Page >>] >>")),
            "a page is not an indirect object");
}

TEST(EditableDocument, LoadsAFileOfSmallValuesThatFillsTheWorkingBudget) {
  // Each number takes five bytes, about 10.5 million in all, and the working budget is no larger
  // than the file. At the 256 bytes a value costs in content, these would need over 500 million.
  std::string values = "[";
  for (int i = 0; i < 2'100'000; ++i) values += "1234 ";
  const Bytes source = PdfBuilder::one_page("", "/Many 5 0 R").object(5, values + "]").bytes();
  EXPECT_OK(load_editable_document(source, {.working_bytes = source.size()}));
}

TEST(EditableDocument, InheritsPageAttributesAlongParents) {
  // A null entry counts as absent, so the lookup goes on to the parent and finds its box there.
  const Bytes source = PdfBuilder::one_page("", "/MediaBox null").bytes();
  EditableDocument document = must(load_editable_document(source));
  EXPECT_EQ(must(document.inherited_page_attribute(page, "MediaBox"))->as_rectangle(),
            (Rect{0, 0, 100, 100}));
  EXPECT_TRUE(must(document.inherited_page_attribute(page, "Rotate"))->is_null());
  dictionary_set(*must(document.edit_dictionary(page)), "Parent", page);
  EXPECT_EQ(error_of(document.inherited_page_attribute(page, "Rotate")), "PDF page tree exceeds depth limit");
  dictionary_set(*must(document.edit_dictionary(page)), "Parent", Dictionary());
  EXPECT_EQ(error_of(document.inherited_page_attribute(page, "Rotate")),
            "object has wrong type; expected type Reference but found type Dictionary");
}

TEST(ContentAccess, JoinsDecodesAndRewritesContent) {
  // Object 5 decodes from hex 51 to Q. The image in object 6 has 4 by 1 samples of 8 bits, so its
  // data is the four bytes space, E, I, space. Searching for the first EI would cut it short.
  const Bytes source = PdfBuilder::one_page("q", "/Contents [4 0 R 5 0 R 6 0 R]")
                           .stream(5, "/Filter 7 0 R", "51>")
                           .stream(6, "", "[(a) 1.0] TJ BI /W 4/H 1/BPC 8/CS/G ID  EI \nEI")
                           .object(7, "[/ASCIIHexDecode]")
                           .bytes();
  const EditableDocument document = must(load_editable_document(source));
  ContentAccess access = must(ContentAccess::open(document, {}));
  Bytes rewritten;
  const auto copy = [&](const ContentOperation& operation) { return write_operation(operation, rewritten); };
  EXPECT_OK(access.for_each_operation(must(access.page_content(page)).view(), copy));
  EXPECT_EQ(as_text(rewritten), "q\nQ\n[ (a) 1.0 ] TJ\nBI /W 4 /H 1 /BPC 8 /CS /G ID  EI \nEI");
  EXPECT_THAT(error_of(access.for_each_operation(as_bytes(")"), copy)), StartsWith("couldn't parse input: "));
  EXPECT_EQ(error_of(must(ContentAccess::open(document, {.working_bytes = 20})).page_content(page)),
            content_limit_exceeded);
}

// An operation whose operand is an array of so many numbers.
std::string array_operation(int count, std::string_view name) {
  std::string text = "[";
  for (int i = 0; i < count; ++i) text += "0 ";
  return fmt::format("{}] {}\n", text, name);
}

// The reader charges 256 bytes for each value, and a small working budget leaves 64 MiB for them.
constexpr int most_values = (64 << 20) / 256;

TEST(ContentAccess, ChargesOperationsForTheValuesTheyHoldUntilTheyAreDropped) {
  const EditableDocument document = must(load_editable_document(PdfBuilder::one_page("").bytes()));
  const auto open = [&] { return must(ContentAccess::open(document, {.working_bytes = 1 << 20})); };
  const auto ignore = [](const ContentOperation&) { return Status(); };
  ContentAccess access = open();
  std::string many_small;
  // Together these 300,000 numbers exceed the 262,144 values allowed, so the visit passes only if
  // an operation's charge is returned once it has been handled.
  for (int i = 0; i < 300; ++i) many_small += array_operation(1000, "d0");
  EXPECT_OK(access.for_each_operation(as_bytes(many_small), ignore));
  // The array and the operation each add one value to the numbers, so 262,142 numbers reach the
  // limit exactly and one more breaks it.
  EXPECT_OK(access.for_each_operation(as_bytes(array_operation(most_values - 2, "d0")), ignore));
  EXPECT_EQ(error_of(access.for_each_operation(as_bytes(array_operation(most_values - 1, "d0")), ignore)),
            content_limit_exceeded);

  // Content that a visit reads does not take back what the operation being visited holds.
  access = open();
  // The outer operation and one inner operation cost 131,074 values each, together four over the
  // limit.
  const std::string inner = array_operation(most_values / 2, "d0") + array_operation(most_values / 2, "d0");
  const auto read_inner = [&](const ContentOperation&) {
    return access.for_each_operation(as_bytes(inner), ignore);
  };
  EXPECT_EQ(error_of(access.for_each_operation(as_bytes(array_operation(most_values / 2, "Do")), read_inner)),
            content_limit_exceeded);

  // Nor does other data that a visit parses, which is charged until the parse returns.
  access = open();
  const auto parse_array = [&](int count) {
    return access.parse_held([&](PdfBudget& budget) {
      const std::string text = array_operation(count, "");
      PdfLexer lexer(as_bytes(text));
      return parse_object(lexer, budget);
    });
  };
  // With no operation around it, the array adds just one value. The second call passes only
  // because the first gave its charge back.
  EXPECT_OK(parse_array(most_values - 1));
  EXPECT_OK(parse_array(most_values - 1));
  EXPECT_EQ(error_of(parse_array(most_values)), content_limit_exceeded);
}

}  // namespace
}  // namespace vexa::pdf
