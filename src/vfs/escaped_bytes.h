// Raw-byte code points let any bytes travel inside UTF-8 text: a byte 0x80 to 0xFF that is no part of a valid
// character is written as the private-use code point U+E000 plus its value.
#pragma once

#include <string>
#include <string_view>

namespace vexa::vfs {

// The result is valid UTF-8, and decode_escaped_bytes gives exactly `bytes` back from it.
std::string encode_escaped_bytes(std::string_view bytes);

// Turns U+E080 to U+E0FF into single bytes, and keeps all else.
std::string decode_escaped_bytes(std::string_view text);

}  // namespace vexa::vfs
