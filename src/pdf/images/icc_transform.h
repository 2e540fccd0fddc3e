#pragma once

#include <memory>

#include "base/bytes.h"
#include "base/result.h"
#include "budget/working_memory_pool.h"

namespace vexa::pdf {

// Converts colours from an embedded RGB profile to sRGB.
class IccTransform {
 public:
  // The library's tables are bounded, and charged to `pool` while the transform lives.
  static Result<IccTransform> from_profile(ByteView profile, const PoolRef& pool);

  // Four bytes to a pixel, of which the last is left alone.
  void apply(MutableByteView pixels) const;

 private:
  struct State;

  explicit IccTransform(std::shared_ptr<const State> state) : state_(std::move(state)) {}

  std::shared_ptr<const State> state_;
};

}  // namespace vexa::pdf
