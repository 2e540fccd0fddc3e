// How long-running work learns of a deadline or a cancel without knowing who set it.
#pragma once

#include <cstdint>
#include <functional>

#include "base/result.h"

namespace vexa {

// Fails, with the text to report, once the work must stop. An empty one never does.
class StopTest {
 public:
  StopTest() = default;
  explicit StopTest(std::function<Status()> test) : test_(std::move(test)) {}

  Status operator()() const { return test_ ? test_() : Status{}; }

 private:
  std::function<Status()> test_;
};

// Runs a StopTest, which reads a clock, only once for each `interval` units of work. A unit is about the cost
// of handling one byte or pixel.
class StopPacer {
 public:
  explicit StopPacer(StopTest test, std::uint64_t interval = 1 << 16)
      : test_(std::move(test)), interval_(interval), left_(interval) {}

  Status advance(std::uint64_t work = 1) {
    if (work < left_) [[likely]] {
      left_ -= work;
      return {};
    }
    left_ = interval_;
    return test_();
  }

 private:
  StopTest test_;
  std::uint64_t interval_;
  std::uint64_t left_;
};

}  // namespace vexa
