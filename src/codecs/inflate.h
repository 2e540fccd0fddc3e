// Reads bare DEFLATE data (RFC 1951), without zlib's or gzip's framing. Bytes after its end are ignored.
#pragma once

#include "base/bytes.h"
#include "base/stop_test.h"

namespace vexa::codecs {

inline constexpr std::string_view inflate_limit_message = "inflated data exceeds input limit";

struct Inflated {
  Bytes bytes;
  std::size_t consumed = 0;  // Up to and including the byte in which the final block ends.
};

// Fails with `inflate_limit_message` rather than hold more than `limit` bytes. A caller that knows how large
// the result will be passes `expected_size`, which is allocated at once (up to the limit) to save regrowing.
Result<Inflated> inflate_raw(ByteView data, std::uint64_t limit, const StopTest& stop = {},
                             std::uint64_t expected_size = 0);

// How many bytes of `data` the stream occupies. The output is discarded, so only `stop` bounds the work.
Result<std::size_t> raw_deflate_length(ByteView data, const StopTest& stop = {});

}  // namespace vexa::codecs
