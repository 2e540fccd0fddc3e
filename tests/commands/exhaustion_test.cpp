// Whichever charge or poll is the one that fails, a page ends in an error, and gives back all its memory.

#include "command_runner.h"
#include "pdf/copy/page_copier.h"
#include "pdf/raster/page_renderer.h"
#include "pdf/svg/svg_page.h"
#include "support/varied_page.h"

namespace vexa::test {
namespace {

using testing::AnyOf;
using testing::IsEmpty;

struct Road {
  const char* option;
  const char* page_error;
};

// Each row pairs an option with the general message that a page of its kind may fail with; sweep
// also accepts more specific messages where a test names them.
constexpr Road roads[] = {{"-png", "PDF raster limit or invalid or unsupported content stream\n"},
                          {"-svg", "PDF SVG limit or invalid content stream\n"},
                          {"-pdf", "PDF output byte limit or invalid object graph\n"}};

Bytes document_for(std::string_view option) {
  return varied_page(fmt::format("{}{}", varied_content, option == "-svg" ? "" : raster_only_content))
      .bytes();
}

// Runs each test once per entry of roads, on a document made for that option. Three tests raise
// one shell limit through sweep, and the last calls the library itself so that it can refuse any
// single poll.
class Exhaustion : public testing::TestWithParam<Road> {
 protected:
  // Raises one limit step by step until the command succeeds, which must give what it gives without limits.
  template <typename Matcher>
  void sweep(std::uint64_t ShellLimits::*limit, std::uint64_t step, const Matcher& expected_error) {
    const std::string command = fmt::format("{} -r 20 -singlefile in.pdf out", GetParam().option);
    CommandRunner whole(document_);
    ASSERT_EQ(whole.run(command).error_output, "");
    const std::string name = whole.outputs().at(0);

    // The loop has no upper bound and ends at the first success or failed assertion. With a step
    // of 41 it tries 1, 42, 83 and so on.
    for (std::uint64_t value = 1;; value += step) {
      CommandRunner runner(document_);
      runner.limits.*limit = value;
      const commands::CommandOutput output = runner.run(command);
      // Checked before the status is looked at, so that failed tries must give back their memory
      // as well.
      ASSERT_EQ(runner.memory_left_charged(), 0U) << value;
      if (output.status == commands::ExitStatus::success) {
        EXPECT_EQ(runner.read("/" + name), whole.read("/" + name)) << value;
        // Shows that the sweep met real failures: the values are 1 plus a multiple of the step, so
        // a value above ten steps means at least ten failed tries before it.
        EXPECT_GT(value, 10 * step);
        return;
      }
      ASSERT_THAT(output.error_output, expected_error) << value;
      ASSERT_THAT(runner.outputs(), IsEmpty()) << value;
    }
  }

  Bytes document_ = document_for(GetParam().option);
};

// No two of the page's many charges of one parser step fall between two tries.
TEST_P(Exhaustion, OfWorkingMemory) {
  sweep(&ShellLimits::max_memory_bytes, pdf::PdfBudget::bytes_per_step,
        AnyOf(testing::HasSubstr(working_memory_exceeded), testing::HasSubstr(pdf::decoded_bytes_exceeded),
              GetParam().page_error));
}

TEST_P(Exhaustion, OfParserSteps) {
  sweep(&ShellLimits::max_parser_steps, 1,
        AnyOf(testing::HasSubstr(pdf::parser_steps_exceeded), GetParam().page_error));
}

// This limit also sets the painting work that a page may take.
TEST_P(Exhaustion, OfOutputAndPaintingWork) {
  // The string_view makes this a comparison of text, not of pointers. Raising the input limit from
  // 1 first keeps in.pdf from being opened, hence the other message that is allowed below.
  const bool by_input_limit = GetParam().option == std::string_view("-png");
  sweep(by_input_limit ? &ShellLimits::max_input_bytes : &ShellLimits::max_output_bytes, 41,
        AnyOf("I/O Error: Couldn't open file 'in.pdf'\n", GetParam().page_error));
}

TEST_P(Exhaustion, OfTimeAtEveryPoll) {
  const std::string_view option = GetParam().option;
  const auto run = [&](const pdf::ReaderContext& context) -> Result<Bytes> {
    pdf::PdfDocument document = TRY(pdf::parse_document(document_, context));
    const pdf::PageCollection pages = TRY(pdf::collect_pages(document));
    if (option == "-pdf")
      return pdf::copy_pages_to_pdf({document, pages, TRY(document.fetch_catalog()), {}}, {.end = 1});
    pdf::FontCache fonts;
    if (option == "-svg")
      return pdf::render_page_svg(document, fonts, pages, 0, {.format = pdf::PageFormat::svg});
    return pdf::render_page_raster(document, fonts, pages, 0, {.format = pdf::PageFormat::png});
  };
  for (int allowed = 0;; ++allowed) {
    int polls = 0;
    const auto usage = std::make_shared<MemoryUsage>(0);
    // The count includes the refused poll: with allowed at 2, two polls pass, and the third is
    // refused and leaves polls at 3.
    const StopTest stop([&] { return polls++ < allowed ? Status() : Status(fail("stopped")); });
    const bool finished =
        run({.limits = {.pool = std::make_shared<WorkingMemoryPool>(usage, unlimited), .stop = stop}})
            .has_value();
    ASSERT_EQ(*usage, 0U);
    // A refused poll must end the run, and a run without one must finish, so failure and polls
    // above allowed have to go together.
    ASSERT_EQ(finished, polls <= allowed) << allowed;
    if (finished) {
      EXPECT_GT(allowed, 1);
      return;
    }
  }
}

// Skips the dash, as a test name may hold no such character: -png becomes png.
INSTANTIATE_TEST_SUITE_P(Roads, Exhaustion, testing::ValuesIn(roads),
                         [](const auto& info) { return info.param.option + 1; });

}  // namespace
}  // namespace vexa::test
