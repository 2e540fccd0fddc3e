#pragma once

#include "base/bytes.h"

namespace vexa::codecs {

// Appends one row in the PackBits coding (TIFF 6.0, section 9).
void append_packbits(Bytes& output, ByteView row);

}  // namespace vexa::codecs
