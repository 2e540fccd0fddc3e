/*
 * Opens files whose structure is damaged or unusual and checks what the command still makes of
 * them. damaged_file writes a PDF by hand around a given catalog, copy_of turns it into a new PDF
 * with -pdf and returns the bytes, and the tests look for texts in that copy or for the exact
 * error.
 */
#include "command_runner.h"

namespace vexa::test {
namespace {

using testing::HasSubstr;
using testing::Not;

// Without a cross-reference table, so that the file counts as recovered.
Bytes damaged_file(std::string_view catalog, std::string_view trailer = "") {
  return to_bytes(fmt::format(
      "%PDF-1.4\n1 0 obj << {} >> endobj\n2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
      "3 0 obj << /Type /Page /MediaBox [0 0 9 9] >> endobj\n"
      "4 0 obj << /Creator 5 0 R /Title <FEFF00610062> /Author /Name /Producer () /Other (x) >> endobj\n"
      "5 0 obj (c) endobj\ntrailer << /Root 1 0 R {} >>\n",
      catalog, trailer));
}

std::string copy_of(ByteView input) {
  CommandRunner runner(input);
  EXPECT_EQ(runner.run("-pdf /in.pdf").error_output, "");
  return runner.read("/out.pdf");
}

TEST(RenderDocument, KeepsTheStandardTextsOfAnIndirectInfo) {
  // The title is UTF-16 in hexadecimal and comes out as ab. The name given as author, the empty
  // producer and the unknown key Other are left out, and Creator is followed through its reference
  // to object 5.
  EXPECT_THAT(copy_of(damaged_file("/Type /Catalog /Pages 2 0 R", "/Info 4 0 R")),
              HasSubstr("<<\n/Producer (@vexa-code/pdf-ast)\n/Title (ab)\n/Creator (c)\n>>"));
  EXPECT_THAT(copy_of(damaged_file("/Type /Catalog /Pages 2 0 R", "/Info << /Title (direct) >>")),
              Not(HasSubstr("direct")));
}

TEST(RenderDocument, OpensARecoveredFileWhateverTheTypeOfItsCatalog) {
  for (const char* catalog : {"/Pages 2 0 R", "/Type /Pages /Pages 2 0 R"}) {
    EXPECT_THAT(copy_of(damaged_file(catalog)), HasSubstr("/MediaBox")) << catalog;
  }
}

// The repair of a catalog costs one parser step, and the limit's own message tells when it is missing.
TEST(RenderDocument, ChargesTheRepairOfACatalog) {
  const auto open = [](std::string_view catalog, std::uint64_t steps) {
    CommandRunner runner(damaged_file(catalog));
    runner.limits.max_parser_steps = steps;
    return runner.run("/in.pdf /o").error_output;
  };
  const std::string exceeded = "PDF Error: PDF parser token limit exceeded\n";
  // Finds the least number of steps that opens a file with a sound catalog. The damaged catalog
  // has as many tokens, so the one step more that it needs is that of the repair.
  std::uint64_t steps = 1;
  while (steps < 1000 && open("/Type /Catalog /Pages 2 0 R", steps) == exceeded) ++steps;
  EXPECT_EQ(open("/Type /Pages /Pages 2 0 R", steps), exceeded);
  EXPECT_NE(open("/Type /Pages /Pages 2 0 R", steps + 1), exceeded);
}

TEST(RenderDocument, RefusesAPageTreeThatIsAStream) {
  CommandRunner runner(document_with_pages({"n"})
                           .object(1, "<< /Type /Catalog /Pages 5 0 R >>")
                           .stream(5, "/Type /Pages /Kids [10 0 R]", "")
                           .bytes());
  EXPECT_EQ(runner.run("/in.pdf /o").error_output, "PDF Error: unable to find page tree\n");
  EXPECT_EQ(runner.run("-pdf /in.pdf").error_output, "unable to find page tree");
}

}  // namespace
}  // namespace vexa::test
