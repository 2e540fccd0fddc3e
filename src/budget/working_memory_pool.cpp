/*
 * Books memory charges against a limit that several pools may share. Each charge is entered twice:
 * in the shared usage_, which the limit is tested against, and in the pool's own charged_, which
 * tells the destructor what to give back. PoolReservation keeps a third count, for one holder.
 */
#include "budget/working_memory_pool.h"

#include "base/arithmetic.h"

namespace vexa {
namespace {

void subtract_saturating(MemoryUsage& counter, std::uint64_t bytes) {
  std::uint64_t value = counter.load(std::memory_order_relaxed);
  while (!counter.compare_exchange_weak(value, saturating_sub(value, bytes), std::memory_order_relaxed)) {
  }
}

}  // namespace

Status WorkingMemoryPool::reserve(std::uint64_t bytes) {
  // Tested first, so that only the request that exhausts the pool reports its size.
  if (exhausted()) return fail(working_memory_exceeded);
  if (!try_reserve(bytes))
    return fail("Memory budget exceeded: requested {} bytes (limit {} bytes)", bytes, limit_);
  return {};
}

bool WorkingMemoryPool::try_reserve(std::uint64_t bytes) {
  if (exhausted()) return false;
  std::uint64_t used = usage_->load(std::memory_order_relaxed);
  do {
    // Comparing with the room left avoids an overflow in used + bytes. With a limit of 100 and 90
    // used, 11 bytes are refused, and so is every later request.
    if (bytes > saturating_sub(limit_, used)) {
      exhausted_.store(true, std::memory_order_relaxed);
      return false;
    }
  } while (!usage_->compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
  charged_.fetch_add(bytes, std::memory_order_relaxed);
  return true;
}

void WorkingMemoryPool::release(std::uint64_t bytes) {
  subtract_saturating(charged_, bytes);
  subtract_saturating(*usage_, bytes);
}

std::uint64_t WorkingMemoryPool::available() const {
  return saturating_sub(limit_, usage_->load(std::memory_order_relaxed));
}

Result<PoolReservation> PoolReservation::acquire(PoolRef pool, std::uint64_t bytes) {
  PoolReservation reservation(std::move(pool));
  // On failure bytes_ is still 0, so the reservation gives nothing back.
  TRY(reservation.grow_by(bytes));
  return reservation;
}

Status PoolReservation::grow_by(std::uint64_t bytes) {
  TRY(reserve_pool_bytes(pool_, bytes));
  bytes_ = saturating_add(bytes_, bytes);
  return {};
}

void PoolReservation::shrink_to(std::uint64_t bytes) {
  if (bytes >= bytes_) return;
  if (pool_) pool_->release(bytes_ - bytes);
  bytes_ = bytes;
}

Status PoolReservation::resize(std::uint64_t bytes) {
  if (bytes > bytes_) return grow_by(bytes - bytes_);
  shrink_to(bytes);
  return {};
}

}  // namespace vexa
