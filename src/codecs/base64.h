#pragma once

#include <string>

#include "base/bytes.h"

namespace vexa::codecs {

// RFC 4648, 4: with padding and without line breaks.
std::string base64_encode(ByteView bytes);

}  // namespace vexa::codecs
