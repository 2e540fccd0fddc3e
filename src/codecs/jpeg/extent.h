#pragma once

#include <optional>

#include "base/bytes.h"

namespace vexa::codecs {

// The length of the JPEG stream with which `data` begins, up to and including its end-of-image marker.
std::optional<std::size_t> jpeg_stream_length(ByteView data);

}  // namespace vexa::codecs
