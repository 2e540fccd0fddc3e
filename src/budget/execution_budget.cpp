/*
 * Counts what a command run uses and makes the first limit passed a lasting failure. The charges
 * add to their atomic counter before they judge it, so a refused charge stays counted.
 * record_limit_error stores the first error, and check_budget looks for it before it asks the
 * token and the clock.
 */
#include "budget/execution_budget.h"

namespace vexa {

ExecutionBudget::ExecutionBudget(const ShellLimits& limits, std::uint32_t timeout_ms,
                                 const std::shared_ptr<CancellationToken>& parent)
    : limits_(limits),
      token_(std::make_shared<CancellationToken>(parent)),
      deadline_(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms)) {}

PoolRef ExecutionBudget::new_working_memory_pool() const {
  return std::make_shared<WorkingMemoryPool>(working_memory_usage_, limits_.max_memory_bytes);
}

Status ExecutionBudget::check_budget() const {
  if (auto error = recorded_limit_error()) return fail(std::move(*error));
  if (token_->is_cancelled()) return fail("Execution aborted: cancelled");
  if (std::chrono::steady_clock::now() >= deadline_) return fail("Command timed out");
  return {};
}

StopTest ExecutionBudget::stop_test() const {
  return StopTest([this] { return check_budget(); });
}

Status ExecutionBudget::charge_command() {
  TRY(check_budget());
  // The count before this command is compared: with a limit of 2, the calls see 0, 1 and 2, and
  // the third fails.
  if (commands_++ >= limits_.max_commands) return record_limit_error("maxCommands", limits_.max_commands);
  return {};
}

Status ExecutionBudget::charge_output_bytes(std::uint64_t bytes) {
  if (bytes == 0) return {};
  std::uint64_t before = output_bytes_;
  // A failed exchange loads the current count into `before`, so the sum is made anew. Afterwards
  // `before` is the count just ahead of this charge.
  while (!output_bytes_.compare_exchange_weak(before, saturating_add(before, bytes))) {
  }
  if (saturating_add(before, bytes) > limits_.max_output_bytes) {
    return record_limit_error("maxOutputBytes", limits_.max_output_bytes);
  }
  return {};
}

Status ExecutionBudget::charge_filesystem_operation() {
  if (file_system_operations_++ >= limits_.max_file_system_operations) {
    return record_limit_error("maxFileSystemOperations", limits_.max_file_system_operations);
  }
  return {};
}

Failure ExecutionBudget::record_limit_error(std::string_view key, std::uint64_t limit) {
  Failure failure = fail("Execution aborted: Shell limit exceeded: {} ({})", key, limit);
  const std::lock_guard lock(limit_error_mutex_);
  // Test and store share one lock, so two threads that fail together cannot overwrite each other's
  // error.
  if (!limit_error_) limit_error_ = failure.value();
  return failure;
}

std::optional<Error> ExecutionBudget::recorded_limit_error() const {
  const std::lock_guard lock(limit_error_mutex_);
  return limit_error_;
}

}  // namespace vexa
