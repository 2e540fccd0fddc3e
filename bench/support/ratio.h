// Speed is only ever stated as a ratio of two pieces of work that were timed side by side.
#pragma once

#include <benchmark/benchmark.h>
#include <fmt/core.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <string_view>

namespace vexa::bench {

template <typename Work>
double seconds_of(Work& work) {
  const auto start = std::chrono::steady_clock::now();
  auto result = work();
  benchmark::DoNotOptimize(result);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Comparison {
  std::string_view work;
  std::string_view against;
  double at_most;
  int rounds = 7;
};

// Times both in turn, keeps the best round of each, and prints a line of JSON for `npm run bench`. Both must
// return something that depends on their work.
template <typename Ours, typename Reference>
void compare(const Comparison& comparison, Ours ours, Reference reference) {
  double our_time = std::numeric_limits<double>::infinity();
  double reference_time = our_time;
  for (int round = 0; round < comparison.rounds; ++round) {
    our_time = std::min(our_time, seconds_of(ours));
    reference_time = std::min(reference_time, seconds_of(reference));
  }
  fmt::print(R"({{"work":"{}","against":"{}","ratio":{:.3f},"atMost":{}}})"
             "\n",
             comparison.work, comparison.against, our_time / reference_time, comparison.at_most);
}

}  // namespace vexa::bench
