#pragma once

#include "base/bytes.h"

namespace vexa::codecs {

// The CRC-32 of gzip and PNG (RFC 1952, 8). `previous` is the CRC of the bytes that came before.
std::uint32_t crc32_ieee(ByteView bytes, std::uint32_t previous = 0);

// The Adler-32 of zlib (RFC 1950, 8.2). `previous` is the checksum of the bytes that came before.
std::uint32_t adler32_update(ByteView bytes, std::uint32_t previous = 1);

}  // namespace vexa::codecs
