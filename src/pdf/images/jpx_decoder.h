#pragma once

#include <cstdint>

#include "budget/working_memory_pool.h"
#include "pdf/images/jpx_codestream.h"

namespace vexa::pdf {

// Decodes a JP2 file or a bare codestream of 8-bit gray or sRGB samples to opaque RGBA. The data, the pixels
// and the decoder's memory must each fit `byte_budget`; the last two are charged to `pool` during the call.
// `stop` is polled whenever the decoder reads, and so at least once for each tile.
Result<Bytes> decode_jpx(ByteView data, const JpxShape& shape, std::uint64_t byte_budget, const PoolRef& pool,
                         const StopTest& stop = {});

}  // namespace vexa::pdf
