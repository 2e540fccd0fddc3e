/*
 * Gives back lookups one at a time, keeps the first failure as the outcome and appends the
 * messages of later ones to it.
 */
#include "vfs/runtime/lookup_guard.h"

namespace vexa::vfs {

Status LookupGuard::forget_lookups() {
  for (; !inodes_.empty(); inodes_.pop_back()) {
    const Status forgotten = file_system_->forget(inodes_.back(), 1);
    if (outcome_) {
      outcome_ = forgotten;
    } else if (!forgotten) {
      outcome_.error().message += "; additional lookup cleanup failure: " + forgotten.error().message;
    }
  }
  return outcome_;
}

}  // namespace vexa::vfs
