// A password is typed as text, but a file was protected with bytes, in an encoding that it does not name.
#pragma once

#include <string_view>
#include <vector>

#include "base/bytes.h"

namespace vexa::pdf {

inline constexpr std::size_t max_aes256_password_size = 127;

// The password itself and then, unless it is ASCII, its other plausible encodings: at most ten, all
// different.
std::vector<Bytes> password_encoding_candidates(ByteView password);

// The mapping and normalisation of SASLprep (RFC 4013), without its prohibitions, cut to
// `max_aes256_password_size` bytes of UTF-8.
Bytes normalize_password(std::string_view text);

}  // namespace vexa::pdf
