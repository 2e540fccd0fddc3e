// Finds where the blocks of bare DEFLATE data (RFC 1951) lie, without producing the data that they hold.
#pragma once

#include "base/bytes.h"
#include "base/result.h"

namespace vexa::codecs::deflate {

// In bits from the start of the data, counted from the least significant bit of each byte (RFC 1951, 3.1.1).
struct FinalBlock {
  std::uint64_t start = 0;  // Where its header, and so its BFINAL bit, begins.
  std::uint64_t end = 0;    // Just after its end-of-block code, or its last stored byte.
};

// The work follows the size of `data`, not that of what it holds. Distances are not checked against the
// window, since nothing is copied.
Result<FinalBlock> find_final_block(ByteView data);

}  // namespace vexa::codecs::deflate
