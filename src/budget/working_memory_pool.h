// The account of memory whose size follows the input. It is charged before the memory is allocated.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/result.h"

namespace vexa {

inline constexpr std::string_view working_memory_exceeded = "PDF working-memory byte limit exceeded";

// The bytes in use by all pools of one command run.
using MemoryUsage = std::atomic<std::uint64_t>;

// Draws on a shared usage counter, and gives back all that it still holds when it is destroyed. Once it has
// refused, it refuses everything, so that the cause of a failure can be told afterwards.
class WorkingMemoryPool {
 public:
  WorkingMemoryPool(std::shared_ptr<MemoryUsage> usage, std::uint64_t limit)
      : usage_(std::move(usage)), limit_(limit) {}
  explicit WorkingMemoryPool(std::uint64_t limit)
      : WorkingMemoryPool(std::make_shared<MemoryUsage>(0), limit) {}
  WorkingMemoryPool(const WorkingMemoryPool&) = delete;
  WorkingMemoryPool& operator=(const WorkingMemoryPool&) = delete;
  ~WorkingMemoryPool() { release(charged()); }

  // A lasting charge. PoolReservation is one that ends with a scope.
  Status reserve(std::uint64_t bytes);
  [[nodiscard]] bool try_reserve(std::uint64_t bytes);
  void release(std::uint64_t bytes);

  bool exhausted() const { return exhausted_.load(std::memory_order_relaxed); }
  std::uint64_t charged() const { return charged_.load(std::memory_order_relaxed); }
  std::uint64_t available() const;

 private:
  std::shared_ptr<MemoryUsage> usage_;
  std::uint64_t limit_;
  MemoryUsage charged_ = 0;
  std::atomic<bool> exhausted_ = false;
};

// Null stands for no limit.
using PoolRef = std::shared_ptr<WorkingMemoryPool>;

inline Status reserve_pool_bytes(const PoolRef& pool, std::uint64_t bytes) {
  return pool ? pool->reserve(bytes) : Status{};
}

[[nodiscard]] inline bool try_reserve_pool_bytes(const PoolRef& pool, std::uint64_t bytes) {
  return !pool || pool->try_reserve(bytes);
}

// Bytes of a pool that go back to it with this object.
class PoolReservation {
 public:
  PoolReservation() = default;
  explicit PoolReservation(PoolRef pool) : pool_(std::move(pool)) {}
  PoolReservation(PoolReservation&& other) noexcept
      : pool_(std::move(other.pool_)), bytes_(std::exchange(other.bytes_, 0)) {}
  PoolReservation& operator=(PoolReservation other) noexcept {
    std::swap(pool_, other.pool_);
    std::swap(bytes_, other.bytes_);
    return *this;
  }
  ~PoolReservation() { shrink_to(0); }

  static Result<PoolReservation> acquire(PoolRef pool, std::uint64_t bytes);

  std::uint64_t bytes() const { return bytes_; }
  Status grow_by(std::uint64_t bytes);
  void shrink_to(std::uint64_t bytes);
  Status resize(std::uint64_t bytes);

 private:
  PoolRef pool_;
  std::uint64_t bytes_ = 0;
};

}  // namespace vexa
