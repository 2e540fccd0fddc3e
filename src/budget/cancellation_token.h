#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vexa {

// A registration that lasts as long as its holder keeps it. It is called on the cancelling thread.
using CancelWaiter = std::function<void()>;

// A stop signal that is given once, from any thread, and never taken back.
class CancellationToken {
 public:
  CancellationToken() = default;

  // A token that also counts as cancelled when `parent`, which may be null, does.
  explicit CancellationToken(const std::shared_ptr<CancellationToken>& parent);

  void cancel();

  // Takes no lock.
  bool is_cancelled() const;

  // Has `wake` called when this token or an ancestor is cancelled later on. Test is_cancelled() afterwards,
  // and no cancel is missed.
  [[nodiscard]] std::shared_ptr<CancelWaiter> register_cancel_waiter(CancelWaiter wake);

  void wait_until_cancelled();

 private:
  void add_waiter(const std::shared_ptr<CancelWaiter>& waiter);

  std::vector<std::shared_ptr<CancellationToken>> ancestors_;
  std::mutex waiters_mutex_;
  std::vector<std::weak_ptr<CancelWaiter>> waiters_;
  std::atomic<bool> cancelled_ = false;
};

}  // namespace vexa
