// File-system failures begin with a POSIX errno name and a colon; callers tell them apart by that name alone.
#pragma once

#include <string_view>
#include <utility>

#include "base/result.h"

namespace vexa::vfs {

using FsError = Error;

// `failed_with(result, "ENOENT:")`
template <typename T>
bool failed_with(const Result<T>& result, std::string_view prefix) {
  return !result && result.error().message.starts_with(prefix);
}

// A failed clean-up never hides the failure that led to it.
inline Failure merge_cleanup_error(FsError error, const Status& cleanup) {
  if (cleanup) return fail(std::move(error));
  return fail("{}; file cleanup failed: {}", error.message, cleanup.error().message);
}

template <typename T>
Result<T> merge_cleanup_error(Result<T> outcome, const Status& cleanup) {
  if (!outcome) return merge_cleanup_error(std::move(outcome).error(), cleanup);
  if (!cleanup) return fail(cleanup.error());
  return outcome;
}

}  // namespace vexa::vfs
