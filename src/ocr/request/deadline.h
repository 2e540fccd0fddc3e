// The one test of cancellation and time that every step of a request uses.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "base/stop_test.h"
#include "budget/cancellation_token.h"

namespace vexa::ocr {

// Shared by a JavaScript `Cancellation` and its requests. Null when a request cannot be cancelled.
using CancelFlag = std::shared_ptr<CancellationToken>;

// Fails with "OCR cancelled" once the flag is set.
Status check_cancel(const CancelFlag& cancel_flag);

class Deadline {
 public:
  using Clock = std::chrono::steady_clock;

  Deadline(std::uint32_t timeout_ms, CancelFlag cancel_flag, Clock::time_point start = Clock::now())
      : timeout_ms_(timeout_ms), cancel_flag_(std::move(cancel_flag)), start_(start) {}

  // The milliseconds left, at least 1. Fails with "OCR cancelled", else with "OCR recognition exceeded its
  // deadline"; once it has failed it always does.
  Result<std::uint32_t> check_cancel_and_deadline(Clock::time_point now = Clock::now()) const;

  // The same test for lower layers. It holds a copy of this object.
  StopTest stop_test() const;

 private:
  std::uint32_t timeout_ms_;
  CancelFlag cancel_flag_;
  Clock::time_point start_;
};

}  // namespace vexa::ocr
