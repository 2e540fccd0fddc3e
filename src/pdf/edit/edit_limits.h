#pragma once

#include <algorithm>
#include <cstdint>

#include "base/arithmetic.h"
#include "base/stop_test.h"

namespace vexa::pdf {

// What bounds one pass over a document or over a page's content.
struct EditLimits {
  std::uint64_t working_bytes = unlimited;  // Of decoded data.
  StopTest stop;

  // How many values may be parsed. Each takes several times these 16 bytes, but few files come near the
  // number.
  std::uint64_t parser_steps() const { return std::max<std::uint64_t>(working_bytes / 16, 2'000'000); }
};

}  // namespace vexa::pdf
