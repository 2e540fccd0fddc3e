#pragma once

#include <cstdint>

#include "base/arithmetic.h"
#include "base/stop_test.h"
#include "budget/working_memory_pool.h"

namespace vexa::pdf {

// What painting one page may spend: units of work, working memory and time. Work is charged before it is
// done, and charging polls the stop test.
class WorkBudget {
 public:
  explicit WorkBudget(std::uint64_t units, PoolRef pool = {}, const StopTest& stop = {})
      : remaining_(units), pool_(std::move(pool)), pacer_(stop) {}

  Status charge(std::uint64_t units) {
    if (units > remaining_) return fail("painting work limit exceeded");
    remaining_ -= units;
    return pacer_.advance(units);
  }

  // Polls the stop test during work that was paid for in advance.
  Status pace(std::uint64_t units) { return pacer_.advance(units); }

  // Runs `step`, which is given this budget, with all but `cap` of the units held back.
  template <typename Step>
  auto spend_at_most(std::uint64_t cap, Step step) {
    const std::uint64_t held_back = saturating_sub(remaining_, cap);
    remaining_ -= held_back;
    auto result = step(*this);
    remaining_ += held_back;
    return result;
  }

  std::uint64_t remaining() const { return remaining_; }
  const PoolRef& pool() const { return pool_; }

 private:
  std::uint64_t remaining_;
  PoolRef pool_;
  StopPacer pacer_;
};

}  // namespace vexa::pdf
