/*
 * Parser steps backed by pool bytes, decoded bytes, and work counted towards the next stop test
 * are metered side by side. A refusal over steps, decoded bytes or the stop test leaves a lasting
 * mark. check_limits reads those marks back together with the pool's own state.
 */
#include "pdf/reader/pdf_budget.h"

#include "base/arithmetic.h"

namespace vexa::pdf {
namespace {

// At 32 units a step, the 2,048th single step after a stop test runs the next one, if nothing else
// polls in between.
constexpr std::uint64_t work_per_step = 32;
constexpr std::uint64_t work_between_stop_tests = 1 << 16;

}  // namespace

PdfBudget::PdfBudget(PdfLimits limits)
    : pool_(std::move(limits.pool)),
      reserved_(pool_),
      stop_(std::move(limits.stop)),
      steps_left_(limits.parser_steps),
      decoded_allowance_(limits.decoded_bytes) {}

Status PdfBudget::charge_working_memory(std::uint64_t steps) {
  // A refusal is final: a later, smaller charge fails too, even if enough steps are left for it.
  if (steps > steps_left_ || exhausted_) {
    exhausted_ = true;
    return fail(parser_steps_exceeded);
  }
  TRY(reserve(saturating_mul(steps, bytes_per_step)));
  steps_left_ -= steps;
  return poll(saturating_mul(steps, work_per_step));
}

Status PdfBudget::reserve(std::uint64_t bytes) {
  if (pool_ && !reserved_.grow_by(bytes)) return fail(working_memory_exceeded);
  return {};
}

Status PdfBudget::charge_decoded(std::uint64_t bytes) {
  Status polled = poll(bytes);  // The work has been done, whether or not its result may be kept.
  if (bytes > decoded_allowance_) return refuse_decoded();
  decoded_allowance_ -= bytes;
  return polled;
}

Failure PdfBudget::refuse_decoded() {
  decoded_limit_hit_ = true;
  return fail(decoded_bytes_exceeded);
}

Status PdfBudget::check_stop() {
  if (!stop_reason_) {
    if (const Status status = stop_(); !status) stop_reason_ = status.error();
  }
  // With zero left, poll never takes its quick path, so it comes here and fails with the stored
  // reason.
  work_until_stop_test_ = stop_reason_ ? 0 : work_between_stop_tests;
  if (stop_reason_) return fail(*stop_reason_);
  return {};
}

Status PdfBudget::check_limits() const {
  if (pool_ && pool_->exhausted()) return fail(working_memory_exceeded);
  if (exhausted_) return fail(parser_steps_exceeded);
  if (decoded_limit_hit_) return fail(decoded_bytes_exceeded);
  if (stop_reason_) return fail(*stop_reason_);
  return {};
}

}  // namespace vexa::pdf
