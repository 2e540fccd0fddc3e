#pragma once

#include "base/arithmetic.h"
#include "base/stop_test.h"

namespace vexa::codecs::jbig2 {

inline constexpr std::string_view truncated = "truncated JBIG2 data";

// The memory and work that one decoding may still use. Both are paid for in advance and never refunded.
class Jbig2Budget {
 public:
  Jbig2Budget(std::uint64_t bytes, const StopTest& stop)
      : bytes_(bytes), steps_(saturating_mul(bytes, steps_per_byte)), pacer_(stop) {}

  Status charge_bytes(std::uint64_t count) {
    if (count > bytes_) return fail("JBIG2 image exceeds memory budget");
    bytes_ -= count;
    return pacer_.advance(count);
  }

  Status charge_steps(std::uint64_t count) {
    if (count > steps_) return fail("JBIG2 image exceeds work budget");
    steps_ -= count;
    return pacer_.advance(count);
  }

  // Lets the stop test run during work that was paid for in one sum.
  Status pace(std::uint64_t work) { return pacer_.advance(work); }

 private:
  static constexpr std::uint64_t steps_per_byte = 32;

  std::uint64_t bytes_;
  std::uint64_t steps_;
  StopPacer pacer_;
};

}  // namespace vexa::codecs::jbig2
