#include "harness.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// In processor time, which a busy machine does not stretch. Instrumented code is some twenty times slower
// than the module, so the grace stands for about a quarter of a second there.
constexpr std::clock_t deadline = CLOCKS_PER_SEC / 2;
constexpr std::clock_t grace = 5 * CLOCKS_PER_SEC;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::clock_t start = std::clock();
  vexa::fuzz::fuzz_one({data, size}, vexa::StopTest([start]() -> vexa::Status {
                         if (std::clock() - start > deadline) return vexa::fail(vexa::fuzz::stop_message);
                         return {};
                       }));
  if (std::clock() - start > deadline + grace) {
    std::fputs("The deadline was overrun.\n", stderr);
    std::abort();
  }
  return 0;
}
