// Assertions on Result values.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "base/result.h"
#include "base/stop_test.h"

namespace vexa::test {

// The value of a result that must be a success; a failure ends the test with its text.
template <typename T>
T must(Result<T> result) {
  if (!result) throw std::runtime_error("unexpected failure: " + result.error().message);
  return detail::unwrap(std::move(result));
}

// The text of a failure, or "(no error)": `EXPECT_EQ(error_of(parse("")), "empty input")`.
template <typename T>
std::string error_of(const Result<T>& result) {
  return result ? "(no error)" : result.error().message;
}

// Lets `polls` runs pass, and fails every later one with "stopped".
inline StopTest stop_after(int polls) {
  return StopTest([left = std::make_shared<int>(polls)]() -> Status {
    if (*left == 0) return fail("stopped");
    --*left;
    return {};
  });
}

}  // namespace vexa::test

#define EXPECT_OK(...) EXPECT_EQ(::vexa::test::error_of(__VA_ARGS__), "(no error)")
#define ASSERT_OK(...) ASSERT_EQ(::vexa::test::error_of(__VA_ARGS__), "(no error)")
