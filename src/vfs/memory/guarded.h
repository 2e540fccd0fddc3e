#pragma once

#include <exception>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <utility>

#include "base/result.h"

namespace vexa::vfs {

// A value that is reached only through its lock. An exception that passes through a holder may have left the
// value half changed, so it poisons the lock: from then on locking fails with the text that the caller gives.
template <typename T, typename Mutex = std::mutex>
class Guarded {
 public:
  class Exclusive {
   public:
    Exclusive(Exclusive&&) noexcept = default;
    Exclusive& operator=(Exclusive&&) = delete;
    ~Exclusive() {
      if (lock_.owns_lock() && std::uncaught_exceptions() > exceptions_before_) owner_->poisoned_ = true;
    }

    T& operator*() const { return owner_->value_; }
    T* operator->() const { return &owner_->value_; }

   private:
    friend Guarded;
    explicit Exclusive(Guarded& owner) : owner_(&owner), lock_(owner.mutex_) {}

    Guarded* owner_;
    std::unique_lock<Mutex> lock_;
    int exceptions_before_ = std::uncaught_exceptions();
  };

  // A reader changes nothing, so it never poisons.
  class Shared {
   public:
    const T& operator*() const { return *value_; }
    const T* operator->() const { return value_; }

   private:
    friend Guarded;
    explicit Shared(Guarded& owner) : value_(&owner.value_), lock_(owner.mutex_) {}

    const T* value_;
    std::shared_lock<Mutex> lock_;
  };

  template <typename... Arguments>
  explicit Guarded(Arguments&&... arguments) : value_(std::forward<Arguments>(arguments)...) {}

  Result<Exclusive> lock(std::string_view poisoned_text) { return checked(Exclusive(*this), poisoned_text); }
  Result<Shared> lock_shared(std::string_view poisoned_text) { return checked(Shared(*this), poisoned_text); }

  // For giving things back, which has no way to fail.
  Exclusive lock_even_if_poisoned() { return Exclusive(*this); }

 private:
  template <typename Guard>
  Result<Guard> checked(Guard guard, std::string_view poisoned_text) const {
    if (poisoned_) return fail(poisoned_text);
    return guard;
  }

  Mutex mutex_;
  bool poisoned_ = false;
  T value_;
};

}  // namespace vexa::vfs
