// How often the engine asks the stop test while it thresholds a page, finds its ruled lines, and detects the
// paragraphs and the orientation of a page of noise, how long it writes outputs without asking, and how soon
// it returns once the test fails.
#include <algorithm>
#include <array>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "ocr/engine/engine.h"
#include "ocr/image/image_file.h"
#include "ocr/request/builtin_models.h"
#include "ocr/request/modes.h"
#include "support/results.h"
#include "support/text_page.h"
#include "support/thread_time.h"

namespace vexa::ocr {
namespace {

using namespace test;

constexpr std::uint32_t psm_single_line = 7;
constexpr std::uint32_t psm_single_word = 8;
constexpr std::uint32_t psm_circled_word = 9;
constexpr std::uint32_t psm_single_character = 10;
constexpr std::uint32_t psm_sparse = 11;

// White, with a rule every 300 pixels across and down: little for layout analysis and recognition to do, so
// that thresholding and line finding take most of the time.
Image ruled_page(PixelLayout layout) {
  constexpr std::uint32_t side = 3000;
  Image page = Image::blank({side, side}, PixelLayout::gray);
  for (std::uint32_t y = 0; y < side; ++y) {
    for (std::uint32_t x = 0; x < side; ++x) page.pixels[y * side + x] = x % 300 < 3 || y % 300 < 3 ? 0 : 255;
  }
  return convert_image(std::move(page), layout);
}

// Gray levels 0, 127 and 254 at random: the engine finds many small blocks and rows of "words" in it.
Image noise_page(std::uint32_t side) {
  Image noise = Image::blank({side, side}, PixelLayout::gray);
  std::minstd_rand random;
  for (std::uint8_t& level : noise.pixels) level = 127 * (random() % 3);
  return noise;
}

// Short words far apart, which sparse-text segmentation makes 240 blocks of one word each.
Image sparse_words_page() {
  static constexpr std::array<std::string_view, 8> words{"oak", "elm", "ash", "fir",
                                                         "yew", "bay", "box", "fig"};
  std::string gap;
  for (int space = 0; space < 12; ++space) gap += "&#160;";
  TextPage page{.width = 2550};
  for (int line = 0; line < 40; ++line) {
    std::string text;
    for (int word = 0; word < 6; ++word) {
      if (word > 0) text += gap;
      text += words[(3 * line + word) % words.size()];
    }
    page.lines.push_back(std::move(text));
  }
  return must(decode_image(draw_png(page)));
}

// Gray levels at random, as a camera sees in the dark: a blob for almost every few pixels.
Image fine_noise_page(std::uint32_t side) {
  Image noise = Image::blank({side, side}, PixelLayout::gray);
  std::minstd_rand random;
  for (std::uint8_t& level : noise.pixels) level = static_cast<std::uint8_t>(random());
  return noise;
}

EngineRequest english(std::uint32_t psm = psm_automatic) {
  return {.language = "eng", .model = builtin_english_model(), .psm = psm};
}

Engine engine_for(const Image& page, const EngineRequest& request = english()) {
  Engine engine = must(Engine::create(request));
  must(engine.set_image(page.view(), 300));
  return engine;
}

// The longest stretch of this thread's processor time without a call of the stop test, as a share of the
// whole of `step`, which is given the test. It does not depend on how busy the machine is.
template <typename Step>
double longest_unpolled_share(Step step) {
  const double start = thread_seconds();
  double last = start;
  double longest = 0;
  const auto stretch_ends = [&] {
    const double now = thread_seconds();
    longest = std::max(longest, now - last);
    last = now;
  };
  step(StopTest([&]() -> Status {
    stretch_ends();
    return {};
  }));
  stretch_ends();
  return longest / (last - start);
}

double longest_unpolled_share(const Image& page) {
  Engine engine = engine_for(page);
  return longest_unpolled_share([&](const StopTest& stop) { must(engine.recognize({}, stop)); });
}

// This thread's processor time for `call`.
template <typename Call>
double thread_seconds_of(const Call& call) {
  const double start = thread_seconds();
  call();
  return thread_seconds() - start;
}

// The rows of blocks in the TSV text of a page, whose first row is the page's.
std::size_t block_rows(std::string_view tsv) {
  std::size_t rows = 0;
  for (std::size_t at = 0; (at = tsv.find("\n2\t", at)) != std::string_view::npos; ++at) ++rows;
  return rows;
}

// Every output that the bridge offers, none of which polls.
void write_outputs(Engine& engine) {
  must(engine.text());
  must(engine.tsv(0));
  must(engine.hocr(0));
  for (const OutputFormat format : {OutputFormat::alto, OutputFormat::page_xml, OutputFormat::unlv,
                                    OutputFormat::lstm_box, OutputFormat::box, OutputFormat::wordstr_box}) {
    must(engine.render(format, 0));
  }
  must(engine.mean_confidence());
}

// Sets `page` again and recognises it with a stop test that fails once it has been called `polls_allowed`
// times. `polls` counts the calls.
Status recognize_again(Engine& engine, const Image& page, int polls_allowed, int& polls) {
  polls = 0;
  must(engine.set_image(page.view(), 300));
  return engine.recognize({}, StopTest([&polls, polls_allowed]() -> Status {
                            return ++polls > polls_allowed ? fail("stop") : Status();
                          }));
}

// Before thresholding and line finding polled, they ran for about three quarters of the time without a poll.
TEST(Polling, NoStepOfARuledPageHoldsMuchOfItsTime) {
  for (const PixelLayout layout : {PixelLayout::gray, PixelLayout::rgb}) {
    EXPECT_LT(longest_unpolled_share(ruled_page(layout)), 0.4) << static_cast<int>(layout);
  }
}

// The sanitizers would report what an interruption leaks or frees twice.
TEST(Polling, ARuledPageCanBeInterruptedAnywhere) {
  const Image page = ruled_page(PixelLayout::gray);
  Engine engine = engine_for(page);
  int polls = 0;
  const auto recognize = [&](int polls_allowed) {
    return recognize_again(engine, page, polls_allowed, polls);
  };
  ASSERT_OK(recognize(std::numeric_limits<int>::max()));
  const int all_polls = polls;
  ASSERT_GT(all_polls, 40);
  for (int step = 0; step < 20; ++step) {
    EXPECT_EQ(error_of(recognize(all_polls * step / 20)), "OCR recognition failed or exceeded its deadline")
        << step;
  }
}

// Paragraph detection, after the recognition of a sparse page of noise, ran for a seventh of it without a
// poll (a quarter on a larger page), and orientation detection classified the page's blobs for more than half
// of the time that it takes.
TEST(Polling, NoStepOfAPageOfNoiseHoldsMuchOfItsTime) {
  const Image page = noise_page(2000);
  Engine sparse = engine_for(page, english(psm_sparse));
  const double sparse_share =
      longest_unpolled_share([&](const StopTest& stop) { must(sparse.recognize({}, stop)); });
  EXPECT_LT(sparse_share, 0.08);
  Engine orientation = engine_for(
      page, {.language = "osd", .model = builtin_orientation_model(), .psm = psm_orientation_only});
  const double orientation_share =
      longest_unpolled_share([&](const StopTest& stop) { must(orientation.detect_orientation(stop)); });
  EXPECT_LT(orientation_share, 0.08);
}

// A stop that falls in the outputs waits for all of them. While restarting a line's paragraph walked from the
// top of the page, they took three quarters as long as the recognition of this page, and grew with the cube
// of its blocks.
TEST(Polling, TheOutputsOfASparsePageTakeLittleOfItsTime) {
  const Image page = sparse_words_page();
  Engine engine = engine_for(page, english(psm_sparse));
  const double recognition = thread_seconds_of([&] { must(engine.recognize({}, StopTest())); });
  const double outputs = thread_seconds_of([&] { write_outputs(engine); });
  ASSERT_GE(block_rows(must(engine.tsv(0))), 200U);
  EXPECT_LT(outputs / recognition, 0.15)
      << outputs << " s of outputs, " << recognition << " s of recognition";
}

// The last polls of a sparse page of noise fall in paragraph detection, which then ends without a failure,
// as the caller tests the stop. What a stop there leaves must be fit to read, and the sanitizers would report
// any paragraph that it leaked or freed while a row still pointed at it.
TEST(Polling, ParagraphDetectionCanBeInterruptedAnywhere) {
  const Image page = noise_page(600);
  Engine engine = engine_for(page, english(psm_sparse));
  int polls = 0;
  const auto recognize = [&](int polls_allowed) {
    return recognize_again(engine, page, polls_allowed, polls);
  };
  // Later recognitions with one engine poll a little less often than the first: count on the second.
  ASSERT_OK(recognize(std::numeric_limits<int>::max()));
  ASSERT_OK(recognize(std::numeric_limits<int>::max()));
  const int all_polls = polls;
  ASSERT_GT(all_polls, 40);
  for (int before_end = 1; before_end <= 20; ++before_end) {
    EXPECT_OK(recognize(all_polls - before_end)) << before_end;
    EXPECT_OK(engine.tsv(0)) << before_end;
    EXPECT_OK(engine.hocr(0)) << before_end;
  }
}

// A page read as one line, one word, one word in a circle or one character puts all its pieces in one row.
// On a page of noise, making the words of that row took time quadratic in its pieces, and so did chopping
// them, and taking the circle away counted the page's pieces in one library call for each erosion; none of it
// polled. On a square of 1000 pixels, the longest stretch without a poll was 0.87 to 0.97 of the whole; it
// is now 0.11 to 0.19.
TEST(Polling, NoStepOfAPageOfNoiseReadAsOneLineHoldsMuchOfItsTime) {
  const Image page = fine_noise_page(1000);
  for (const std::uint32_t psm : {psm_single_line, psm_single_word, psm_circled_word, psm_single_character}) {
    Engine engine = engine_for(page, english(psm));
    const double share =
        longest_unpolled_share([&](const StopTest& stop) { must(engine.recognize({}, stop)); });
    EXPECT_LT(share, 0.3) << psm;
  }
}

// The sanitizers would report what a stop in making, chopping or sorting the pieces of one row leaks or
// frees twice.
TEST(Polling, APageOfNoiseReadAsOneLineCanBeInterruptedAnywhere) {
  const Image page = fine_noise_page(600);
  for (const std::uint32_t psm : {psm_single_line, psm_single_word, psm_circled_word, psm_single_character}) {
    Engine engine = engine_for(page, english(psm));
    int polls = 0;
    ASSERT_OK(recognize_again(engine, page, std::numeric_limits<int>::max(), polls)) << psm;
    const int all_polls = polls;
    ASSERT_GT(all_polls, 40) << psm;
    for (int step = 0; step < 10; ++step) {
      EXPECT_EQ(error_of(recognize_again(engine, page, all_polls * step / 10, polls)),
                "OCR recognition failed or exceeded its deadline")
          << psm << ", " << step;
    }
  }
}

// A stop in the layout analysis or the orientation detection of a page of noise freed every blob that it had
// found before the call returned: on 40 megapixels, most of a second after the stop. The engine now keeps
// them, and the kept engine frees them when it is destroyed, after the caller has answered.
struct StoppedStep {
  double wind_down = 0;  // From the first failed stop test to the return, in thread seconds.
  double freeing = 0;    // Destroying what was kept.
  bool was_kept = false;
};

using Step = void (*)(Engine&, const StopTest&);

// Runs `step` on `page` with a stop test that fails once it has been called `polls_allowed` times.
StoppedStep stop_step(const Image& page, const EngineRequest& request, Step step, int polls_allowed) {
  StoppedStep stopped;
  StoppedEngines kept;
  {
    const KeepStoppedEngines keep(kept);
    Engine engine = engine_for(page, request);
    int polls = 0;
    double stopped_at = 0;
    step(engine, StopTest([&]() -> Status {
           if (++polls <= polls_allowed) return {};
           if (stopped_at == 0) stopped_at = thread_seconds();
           return fail("stop");
         }));
    stopped.wind_down = thread_seconds() - stopped_at;
  }
  stopped.was_kept = !kept.empty();
  const double start = thread_seconds();
  kept = {};
  stopped.freeing = thread_seconds() - start;
  return stopped;
}

TEST(Stopping, AnswersBeforeFreeingWhatThePageHadFound) {
  const Image page = fine_noise_page(2500);
  const Step analyse = [](Engine& engine, const StopTest& stop) {
    std::ignore = engine.analyse_layout(stop);
  };
  const Step detect = [](Engine& engine, const StopTest& stop) {
    std::ignore = engine.detect_orientation(stop);
  };
  const EngineRequest orientation{
      .language = "osd", .model = builtin_orientation_model(), .psm = psm_orientation_only};
  // Late in layout analysis the engine has itself deleted most of the noise, and little is left to free;
  // orientation detection keeps more the further it goes. Before, the wind-down of layout analysis took 0.11
  // to 0.15 s and what was left to free 5 ms, now 7 to 11 ms and 0.11 to 0.16 s; orientation detection took
  // 0.05 to 0.17 s and left 6 ms, now up to 17 ms and 0.03 to 0.08 s.
  const struct {
    const char* name;
    EngineRequest request;
    Step step;
    std::vector<double> shares;
    double most_of_freeing;  // The longest wind-down allowed, as a share of what is left to free.
  } steps[] = {
      {"layout", english(), analyse, {0.2, 0.4, 0.6}, 0.25},
      {"sparse layout", english(psm_sparse), analyse, {0.3, 0.6}, 0.25},
      {"orientation", orientation, detect, {0.5, 0.7, 0.9}, 0.5},
  };
  for (const auto& [name, request, step, shares, most_of_freeing] : steps) {
    int all_polls = 0;
    {
      StoppedEngines kept;
      const KeepStoppedEngines keep(kept);
      {
        Engine engine = engine_for(page, request);
        step(engine, StopTest([&] {
               ++all_polls;
               return Status();
             }));
      }
      EXPECT_GT(all_polls, 1000) << name;
      // An engine that no stop ended is freed at once: a call of many pages keeps none of them.
      EXPECT_TRUE(kept.empty()) << name;
    }
    for (const double share : shares) {
      const StoppedStep stopped = stop_step(page, request, step, static_cast<int>(all_polls * share));
      EXPECT_TRUE(stopped.was_kept) << name << " " << share;
      EXPECT_LT(stopped.wind_down, stopped.freeing * most_of_freeing)
          << name << " " << share << ": " << stopped.wind_down << " s, then " << stopped.freeing << " s";
    }
  }
}

}  // namespace
}  // namespace vexa::ocr
