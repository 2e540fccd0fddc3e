// Errors are values: whatever can fail returns a Result, and TRY passes a failure on.
#pragma once

#include <fmt/core.h>

#include <optional>
#include <string>
#include <string_view>
#include <tl/expected.hpp>
#include <utility>

namespace vexa {

struct Error {
  std::string message;

  bool operator==(const Error&) const = default;
};

// Converts to a Result of any type.
using Failure = tl::unexpected<Error>;

template <typename T>
class [[nodiscard]] Result : public tl::expected<T, Error> {
 public:
  using tl::expected<T, Error>::expected;
};

// The result of an operation that has no value. `return {};` is success.
using Status = Result<void>;

[[gnu::cold]] inline Failure fail(std::string_view message) { return Failure(Error{std::string(message)}); }
[[gnu::cold]] inline Failure fail(Error error) { return Failure(std::move(error)); }

template <typename First, typename... Rest>
[[gnu::cold]] Failure fail(fmt::format_string<First, Rest...> format, First&& first, Rest&&... rest) {
  return Failure(Error{fmt::format(format, std::forward<First>(first), std::forward<Rest>(rest)...)});
}

// Turns an absent value into a failure: `TRY(required(checked_mul(width, height), "image too large"))`.
template <typename T>
Result<T> required(std::optional<T> value, std::string_view message) {
  if (!value) return fail(message);
  return std::move(*value);
}

template <typename T>
Result<T*> required(T* pointer, std::string_view message) {
  if (pointer == nullptr) return fail(message);
  return pointer;
}

// Replaces the text of a failure, where a layer reports a fixed message whatever the cause.
template <typename T>
Result<T> with_message(Result<T> result, std::string_view message) {
  if (!result) return fail(message);
  return result;
}

namespace detail {
template <typename T>
T unwrap(Result<T>&& result) {
  return std::move(*result);
}
inline void unwrap(Status&&) {}
}  // namespace detail

}  // namespace vexa

// Gives the value of a Result, or returns its failure from the enclosing function.
//
// Keep it out of a braced initialiser whose earlier members own something: on the early return, GCC does not
// destroy the members that it has already built.
#define TRY(...)                                                  \
  ({                                                              \
    auto vexa_try_result = (__VA_ARGS__);                         \
    if (__builtin_expect(!vexa_try_result.has_value(), 0)) {      \
      return ::vexa::Failure(std::move(vexa_try_result).error()); \
    }                                                             \
    ::vexa::detail::unwrap(std::move(vexa_try_result));           \
  })
