// How often the engine asks the stop test while it thresholds a page and finds its ruled lines.
#include <algorithm>
#include <limits>

#include "ocr/engine/engine.h"
#include "ocr/request/builtin_models.h"
#include "support/results.h"
#include "support/thread_time.h"

namespace vexa::ocr {
namespace {

using namespace test;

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

Engine engine_for(const Image& page) {
  Engine engine = must(Engine::create({.language = "eng", .model = builtin_english_model()}));
  must(engine.set_image(page.view(), 300));
  return engine;
}

// The longest stretch of this thread's processor time without a call of the stop test, as a share of the
// whole recognition. It does not depend on how busy the machine is.
double longest_unpolled_share(const Image& page) {
  Engine engine = engine_for(page);
  const double start = thread_seconds();
  double last = start;
  double longest = 0;
  const auto stretch_ends = [&] {
    const double now = thread_seconds();
    longest = std::max(longest, now - last);
    last = now;
  };
  must(engine.recognize({}, StopTest([&]() -> Status {
                          stretch_ends();
                          return {};
                        })));
  stretch_ends();
  return longest / (last - start);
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
    polls = 0;
    must(engine.set_image(page.view(), 300));
    return engine.recognize(
        {}, StopTest([&]() -> Status { return ++polls > polls_allowed ? fail("stop") : Status(); }));
  };
  ASSERT_OK(recognize(std::numeric_limits<int>::max()));
  const int all_polls = polls;
  ASSERT_GT(all_polls, 40);
  for (int step = 0; step < 20; ++step) {
    EXPECT_EQ(error_of(recognize(all_polls * step / 20)), "OCR recognition failed or exceeded its deadline")
        << step;
  }
}

}  // namespace
}  // namespace vexa::ocr
