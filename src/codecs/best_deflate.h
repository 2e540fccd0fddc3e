#pragma once

#include "base/bytes.h"
#include "base/stop_test.h"

namespace vexa::codecs {

// How much input is compressed between two runs of the stop test. Each slice starts without the history of
// the one before, which costs about 150 bytes a slice, and even the slowest data takes a quarter of a second.
inline constexpr std::size_t zlib_best_slice_size = 512 << 10;

// A zlib stream (RFC 1950) at level 9, for data that is kept. Fails when `stop` does, or memory runs out.
Result<Bytes> zlib_compress_best(ByteView input, const StopTest& stop);

}  // namespace vexa::codecs
