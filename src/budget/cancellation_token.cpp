/*
 * Carries a cancel from a token to its descendants and wakes those who wait for it. cancel() sets
 * only the token's own flag; descendants see it because each holds its whole chain of ancestors
 * and looks through their flags. Waiters are registered with the token and every ancestor.
 */
#include "budget/cancellation_token.h"

#include <algorithm>
#include <condition_variable>
#include <utility>

namespace vexa {

CancellationToken::CancellationToken(const std::shared_ptr<CancellationToken>& parent) {
  if (!parent) return;
  ancestors_ = parent->ancestors_;
  ancestors_.push_back(parent);
}

void CancellationToken::cancel() {
  // Set before the waiters are taken, so that one registered too late to be called still finds the
  // flag.
  cancelled_ = true;
  std::vector<std::weak_ptr<CancelWaiter>> waiters;
  {
    const std::lock_guard lock(waiters_mutex_);
    waiters.swap(waiters_);
  }
  // Called without the lock, so a waiter may itself use this token.
  for (const auto& entry : waiters) {
    if (const auto waiter = entry.lock()) (*waiter)();
  }
}

bool CancellationToken::is_cancelled() const {
  return cancelled_ ||
         std::ranges::any_of(ancestors_, [](const auto& token) { return token->cancelled_.load(); });
}

std::shared_ptr<CancelWaiter> CancellationToken::register_cancel_waiter(CancelWaiter wake) {
  auto waiter = std::make_shared<CancelWaiter>(std::move(wake));
  add_waiter(waiter);
  for (const auto& ancestor : ancestors_) ancestor->add_waiter(waiter);
  return waiter;
}

void CancellationToken::wait_until_cancelled() {
  struct Signal {
    std::mutex mutex;
    std::condition_variable changed;
  };
  // Shared, because the cancelling thread may still be inside the waiter when this one has returned.
  const auto signal = std::make_shared<Signal>();
  const auto waiter = register_cancel_waiter([signal] {
    const std::lock_guard lock(signal->mutex);
    signal->changed.notify_all();
  });
  // The waiter takes this mutex too, so its notification cannot fall between the test and the
  // sleep.
  std::unique_lock lock(signal->mutex);
  signal->changed.wait(lock, [this] { return is_cancelled(); });
}

void CancellationToken::add_waiter(const std::shared_ptr<CancelWaiter>& waiter) {
  const std::lock_guard lock(waiters_mutex_);
  std::erase_if(waiters_, [](const auto& entry) { return entry.expired(); });
  waiters_.push_back(waiter);
}

}  // namespace vexa
