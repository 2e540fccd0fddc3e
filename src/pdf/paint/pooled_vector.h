/*
 * Wraps a std::vector so that its capacity is charged to a memory pool. Growth goes through
 * reserve, which the pool can refuse, so appending returns a status. The charge follows the
 * capacity, not the size.
 */
#pragma once

#include <algorithm>
#include <span>
#include <vector>

#include "budget/working_memory_pool.h"

namespace vexa::pdf {

// A growing list whose capacity is charged to working memory for as long as the list lives.
template <typename T>
class PooledVector {
 public:
  PooledVector() = default;
  explicit PooledVector(PoolRef pool) : memory_(std::move(pool)) {}

  Status push_back(const T& item) {
    if (items_.size() == items_.capacity()) [[unlikely]] {
      // Room for 64 items at first, then 128, 256 and so on.
      TRY(reserve(std::max(first_capacity, 2 * items_.size())));
    }
    items_.push_back(item);
    return {};
  }

  Status reserve(std::size_t capacity) {
    if (capacity <= items_.capacity()) return {};
    // Charged before allocating, so that a refusal leaves the list as it was.
    TRY(memory_.resize(capacity * sizeof(T)));
    items_.reserve(capacity);
    return {};
  }

  // Keeps the capacity, and with it the charge, for reuse.
  void clear() { items_.clear(); }
  bool empty() const { return items_.empty(); }
  std::size_t size() const { return items_.size(); }
  std::span<T> items() { return items_; }
  std::span<const T> items() const { return items_; }
  const T& operator[](std::size_t index) const { return items_[index]; }
  const T& back() const { return items_.back(); }

 private:
  static constexpr std::size_t first_capacity = 64;

  std::vector<T> items_;
  PoolReservation memory_;
};

}  // namespace vexa::pdf
