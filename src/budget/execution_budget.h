#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "base/arithmetic.h"
#include "base/result.h"
#include "base/stop_test.h"
#include "budget/cancellation_token.h"
#include "budget/working_memory_pool.h"

namespace vexa {

// What one command run may consume.
struct ShellLimits {
  std::uint64_t max_commands = 25'000;
  std::uint64_t max_output_bytes = unlimited;
  std::uint64_t max_file_system_operations = 100'000;
  std::uint64_t max_memory_bytes = unlimited;
  std::uint64_t max_path_components = 256;
  std::uint64_t max_input_bytes = unlimited;
  std::uint64_t max_parser_steps = 1'000'000;
};

// Bounds one command run. It stops nothing by force: the command checks and charges it as it goes. The first
// limit that is passed is remembered, and every later check reports it. Safe to use from several threads.
class ExecutionBudget {
 public:
  // The run also counts as cancelled when `parent` is.
  ExecutionBudget(const ShellLimits& limits, std::uint32_t timeout_ms,
                  const std::shared_ptr<CancellationToken>& parent = nullptr);

  const ShellLimits& limits() const { return limits_; }
  const std::shared_ptr<CancellationToken>& token() const { return token_; }
  std::uint64_t output_bytes() const { return output_bytes_; }
  std::uint64_t working_memory_usage() const { return *working_memory_usage_; }

  // All pools of a run share max_memory_bytes.
  PoolRef new_working_memory_pool() const;

  // Fails with the first recorded limit error, else for a cancel, else for the deadline.
  Status check_budget() const;

  // Calls check_budget(), and must not outlive the budget.
  StopTest stop_test() const;

  Status charge_command();

  // These two only count; they do not call check_budget().
  Status charge_output_bytes(std::uint64_t bytes);
  Status charge_filesystem_operation();

  // Records that the limit named `key` was passed, unless another was before, and returns this one's text.
  Failure record_limit_error(std::string_view key, std::uint64_t limit);
  std::optional<Error> recorded_limit_error() const;

 private:
  ShellLimits limits_;
  std::shared_ptr<CancellationToken> token_;
  std::chrono::steady_clock::time_point deadline_;
  std::shared_ptr<MemoryUsage> working_memory_usage_ = std::make_shared<MemoryUsage>(0);
  std::atomic<std::uint64_t> commands_ = 0;
  std::atomic<std::uint64_t> output_bytes_ = 0;
  std::atomic<std::uint64_t> file_system_operations_ = 0;
  mutable std::mutex limit_error_mutex_;
  std::optional<Error> limit_error_;
};

}  // namespace vexa
