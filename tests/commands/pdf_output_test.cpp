/*
 * Runs the command with -pdf on small documents and reads back the file that it writes. One test
 * looks for the chosen page and its crop area, the other takes the size of an unlimited copy and
 * sets the output limit one byte below it and then to it.
 */
#include "command_runner.h"

namespace vexa::commands {
namespace {

using testing::HasSubstr;
using testing::Not;

TEST(PdfOutput, CopiesTheSelectedPagesWithTheirCropArea) {
  test::CommandRunner runner(test::document_with_pages({"%one", "%two", "%three", "%four"}).bytes());
  // From page 2 on, -odd leaves page 3 of the four. The crop area is measured from the top, so its
  // lower edge is 20 - 2 - 4 = 14, and the negative x becomes 0.
  ASSERT_EQ(runner.run("-pdf -f 2 -odd -x -5 -y 2 -sz 4 /in.pdf").error_output, "");
  const std::string copy = runner.read("/out.pdf");
  EXPECT_THAT(copy, HasSubstr("/Count 1\n"));
  EXPECT_THAT(copy, HasSubstr("%three"));
  EXPECT_THAT(copy, HasSubstr("\n0 14 4 4 re W n\n"));
  EXPECT_THAT(copy, HasSubstr("3 0 obj\n<<\n/Producer (@vexa-code/pdf-ast)\n>>"));
}

TEST(PdfOutput, WritesNothingUnlessTheWholeFileFits) {
  const Bytes input = test::document_with_pages({"n"}).bytes();
  test::CommandRunner unlimited_runner(input);
  unlimited_runner.run("-pdf /in.pdf");
  const std::string copy = unlimited_runner.read("/out.pdf");
  EXPECT_THAT(copy, Not(HasSubstr("re W n")));

  test::CommandRunner runner(input);
  runner.limits.max_output_bytes = copy.size() - 1;
  const CommandOutput refused = runner.run("-q -pdf /in.pdf");
  EXPECT_EQ(refused.error_output, "PDF output byte limit or invalid object graph\n");
  EXPECT_EQ(refused.status, ExitStatus::failure);
  EXPECT_THAT(runner.outputs(), testing::IsEmpty());

  runner.limits.max_output_bytes = copy.size();
  EXPECT_EQ(runner.run("-pdf /in.pdf").error_output, "");
  EXPECT_EQ(runner.read("/out.pdf"), copy);
}

}  // namespace
}  // namespace vexa::commands
