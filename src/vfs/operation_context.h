#pragma once

#include <functional>
#include <memory>

#include "base/result.h"
#include "budget/cancellation_token.h"

namespace vexa::vfs {

// How a caller stops an operation. Both members are optional.
struct OperationContext {
  // May run several times in one operation, and under its locks: it must not call the file system.
  std::function<Status()> hook;
  std::shared_ptr<CancellationToken> token;
};

inline Failure cancelled() { return fail("ECANCELED: filesystem operation cancelled"); }

// Fails for a cancelled token, else as the hook does.
inline Status begin_operation(const OperationContext& context) {
  if (context.token && context.token->is_cancelled()) return cancelled();
  return context.hook ? context.hook() : Status();
}

// Lets the context's own failure take the place of any other.
template <typename T>
Result<T> relabel_failure(Result<T> outcome, const OperationContext& context) {
  if (!outcome) TRY(begin_operation(context));
  return outcome;
}

}  // namespace vexa::vfs
