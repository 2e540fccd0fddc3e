/*
 * Draws one page as SVG to standard output to learn its exact size, then sets the output limit one
 * byte below that size and after that to it. The first limit must give an error and no file, the
 * second a file with the same bytes.
 */
#include "command_runner.h"

namespace vexa::commands {
namespace {

TEST(SvgOutput, WritesNothingUnlessTheWholePageFits) {
  const Bytes input = test::document_with_pages({"1 1 5 5 re f"}).bytes();
  const std::string page = test::CommandRunner(input).run("-svg /in.pdf -").standard_output;
  EXPECT_THAT(page, testing::HasSubstr(R"(<path d="M1 1 L6 1 L6 6 L1 6 Z ")"));

  test::CommandRunner runner(input);
  runner.limits.max_output_bytes = page.size() - 1;
  const CommandOutput refused = runner.run("-svg /in.pdf /page");
  EXPECT_EQ(refused.error_output, "PDF SVG limit or invalid content stream\n");
  EXPECT_EQ(refused.status, ExitStatus::failure);
  EXPECT_THAT(runner.outputs(), testing::IsEmpty());

  runner.limits.max_output_bytes = page.size();
  EXPECT_EQ(runner.run("-svg /in.pdf /page").error_output, "");
  ASSERT_EQ(runner.outputs().size(), 1);
  EXPECT_EQ(runner.read("/" + runner.outputs().front()), page);
}

}  // namespace
}  // namespace vexa::commands
