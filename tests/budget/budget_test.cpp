/*
 * Exercises the limits of one execution: counted charges, the deadline, cancellation passed down a
 * chain of tokens, and memory pools that draw on a common limit. A budget keeps state between
 * calls, so the expectations in each test follow from the calls before them.
 */
#include <thread>

#include "budget/execution_budget.h"
#include "support/results.h"

namespace vexa {
namespace {

using test::error_of;
using test::must;

constexpr std::uint32_t one_hour = 3'600'000;

TEST(ExecutionBudget, ReportsTheFirstLimitEverAfter) {
  ExecutionBudget budget({.max_commands = 2, .max_output_bytes = 5, .max_file_system_operations = 0},
                         one_hour);
  EXPECT_OK(budget.charge_command());
  EXPECT_OK(budget.charge_command());
  EXPECT_OK(budget.charge_output_bytes(5));
  const std::string prefix = "Execution aborted: Shell limit exceeded: ";
  EXPECT_EQ(error_of(budget.charge_command()), prefix + "maxCommands (2)");
  // Five bytes are already charged, so a plain addition of the largest amount could wrap around
  // and seem to fit.
  EXPECT_EQ(error_of(budget.charge_output_bytes(unlimited)), prefix + "maxOutputBytes (5)");
  EXPECT_EQ(error_of(budget.charge_output_bytes(1)), prefix + "maxOutputBytes (5)");
  EXPECT_OK(budget.charge_output_bytes(0));
  EXPECT_EQ(error_of(budget.charge_filesystem_operation()), prefix + "maxFileSystemOperations (0)");
  budget.token()->cancel();
  // The command limit was hit first, and it outranks both the later limits and the cancel.
  EXPECT_EQ(error_of(budget.check_budget()), prefix + "maxCommands (2)");
}

TEST(ExecutionBudget, PutsACancelBeforeTheDeadlineAndRecordsNeither) {
  const auto parent = std::make_shared<CancellationToken>();
  // With no time allowed the deadline has already passed, so the first check times out and the
  // second has both reasons to choose from.
  const ExecutionBudget budget({}, 0, parent);
  EXPECT_EQ(error_of(budget.stop_test()()), "Command timed out");
  parent->cancel();
  EXPECT_EQ(error_of(budget.check_budget()), "Execution aborted: cancelled");
  EXPECT_FALSE(budget.recorded_limit_error());
}

TEST(CancellationToken, WakesLiveWaitersOfDescendantsOnce) {
  const auto root = std::make_shared<CancellationToken>();
  // The token in the middle is held only through the grandchild, and the cancel must still pass
  // through it.
  CancellationToken grandchild(std::make_shared<CancellationToken>(root));
  int wakes = 0;
  const auto kept = grandchild.register_cancel_waiter([&] { ++wakes; });
  // A waiter whose registration is dropped must not run, or the count would jump by 100.
  grandchild.register_cancel_waiter([&] { wakes += 100; }).reset();
  // Declared last, so it is joined before the token it waits on is destroyed. If the cancel failed
  // to wake it, the test would hang here.
  const std::jthread sleeper([&] { grandchild.wait_until_cancelled(); });
  root->cancel();
  root->cancel();
  EXPECT_EQ(wakes, 1);
}

TEST(WorkingMemoryPool, SharesOneLimitAndStaysExhausted) {
  const ExecutionBudget budget({.max_memory_bytes = 1000}, one_hour);
  {
    const PoolRef first = budget.new_working_memory_pool();
    const PoolRef second = budget.new_working_memory_pool();
    EXPECT_OK(first->reserve(600));
    {
      PoolReservation reservation = must(PoolReservation::acquire(second, 400));
      EXPECT_EQ(error_of(reservation.grow_by(1)),
                "Memory budget exceeded: requested 1 bytes (limit 1000 bytes)");
    }
    EXPECT_EQ(budget.working_memory_usage(), 600U);
    // The failed growth marks the second pool for good, so even a request for nothing fails. The
    // first pool can still take the 400 bytes that the reservation gave back.
    EXPECT_EQ(error_of(second->reserve(0)), "PDF working-memory byte limit exceeded");
    EXPECT_OK(first->reserve(400));
  }
  EXPECT_EQ(budget.working_memory_usage(), 0U);
}

}  // namespace
}  // namespace vexa
