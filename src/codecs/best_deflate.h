#pragma once

#include "base/bytes.h"
#include "base/result.h"

namespace vexa::codecs {

// A zlib stream (RFC 1950) at level 9, for data that is kept. It cannot be interrupted, so the caller bounds
// the input and tests its deadline afterwards.
Result<Bytes> zlib_compress_best(ByteView input);

}  // namespace vexa::codecs
