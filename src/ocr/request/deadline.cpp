/*
 * Measures a request's age against its timeout and reports cancellation first, so a cancelled
 * request that is also late fails as cancelled.
 */
#include "ocr/request/deadline.h"

#include <algorithm>

namespace vexa::ocr {

Status check_cancel(const CancelFlag& cancel_flag) {
  if (cancel_flag && cancel_flag->is_cancelled()) return fail("OCR cancelled");
  return {};
}

Result<std::uint32_t> Deadline::check_cancel_and_deadline(Clock::time_point now) const {
  TRY(check_cancel(cancel_flag_));
  // A `now` earlier than the start counts as no time elapsed.
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::max(now, start_) - start_);
  // With a timeout of 1000, 999.6 ms truncates to 999 and leaves 1.
  if (elapsed.count() >= timeout_ms_) return fail("OCR recognition exceeded its deadline");
  return timeout_ms_ - static_cast<std::uint32_t>(elapsed.count());
}

StopTest Deadline::stop_test() const {
  return StopTest([deadline = *this]() -> Status {
    TRY(deadline.check_cancel_and_deadline());
    return {};
  });
}

}  // namespace vexa::ocr
