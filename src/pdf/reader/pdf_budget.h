// The meters that bound all work on an untrusted document.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "base/stop_test.h"
#include "budget/working_memory_pool.h"

namespace vexa::pdf {

inline constexpr std::string_view parser_steps_exceeded = "PDF parser token limit exceeded";
inline constexpr std::string_view decoded_bytes_exceeded = "PDF decoded byte limit exceeded";

struct PdfLimits {
  std::uint64_t parser_steps = 1'000'000;
  std::uint64_t decoded_bytes = std::uint64_t{64} << 20;
  PoolRef pool;
  StopTest stop;
};

// Every refusal is remembered, so that code which forgives a failure can still tell afterwards that a limit
// caused it. What the budget has reserved goes back to the pool with it. For one thread at a time.
class PdfBudget {
 public:
  static constexpr std::uint64_t bytes_per_step = 256;

  explicit PdfBudget(PdfLimits limits = {});

  // Takes parser steps, and `bytes_per_step` of the pool for each. Also polls the stop test.
  Status charge_working_memory(std::uint64_t steps = 1);

  // Takes bytes of the pool for as long as this budget lives, or until they are released. Fails with
  // `working_memory_exceeded`.
  Status reserve(std::uint64_t bytes);

  // What the budget holds of its pool. Releasing down to an earlier figure gives back what was reserved
  // since, for a caller that has dropped all that it parsed after taking that figure.
  std::uint64_t reserved_bytes() const { return reserved_.bytes(); }
  void release_reserved_to(std::uint64_t bytes) { reserved_.shrink_to(bytes); }

  // Takes bytes of the decoded-byte allowance, which are never given back. A refusal takes none.
  Status charge_decoded(std::uint64_t bytes);

  // Records that the allowance is too small for something, and gives the failure to return.
  Failure refuse_decoded();

  // Accounts for work, in units of about one byte scanned, and runs the stop test now and then.
  Status poll(std::uint64_t work = 1) {
    if (work < work_until_stop_test_) [[likely]] {
      work_until_stop_test_ -= work;
      return {};
    }
    return check_stop();
  }

  // Runs the stop test at once.
  Status check_stop();

  // The first of: the pool's refusal, the steps', the allowance's, the stop test's failure.
  Status check_limits() const;

  std::uint64_t steps_left() const { return steps_left_; }
  std::uint64_t decoded_allowance() const { return decoded_allowance_; }
  bool exhausted() const { return exhausted_; }
  bool decoded_limit_hit() const { return decoded_limit_hit_; }
  const PoolRef& pool() const { return pool_; }
  const StopTest& stop_test() const { return stop_; }

  // For the loader, which learns what a pool leaves for decoding only after its own charge.
  void set_decoded_allowance(std::uint64_t bytes) { decoded_allowance_ = bytes; }

 private:
  PoolRef pool_;
  PoolReservation reserved_;
  StopTest stop_;
  std::optional<Error> stop_reason_;
  std::uint64_t steps_left_;
  std::uint64_t decoded_allowance_;
  std::uint64_t work_until_stop_test_ = 0;
  bool exhausted_ = false;
  bool decoded_limit_hit_ = false;
};

}  // namespace vexa::pdf
