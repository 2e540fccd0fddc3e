// Writes zlib streams (RFC 1950).
#pragma once

#include "base/bytes.h"
#include "base/stop_test.h"

namespace vexa::codecs {

// Lazy LZ77 matching at about the effort of the format's default level. Fails only when `stop` does.
Result<Bytes> zlib_compress(ByteView input, const StopTest& stop = {});

// Appends a stream of stored blocks, which is exactly zlib_stored_size() bytes long.
void append_zlib_stored(Bytes& output, ByteView input);
std::uint64_t zlib_stored_size(std::uint64_t input_size);

}  // namespace vexa::codecs
