// FlateDecode and LZWDecode (ISO 32000-1, 7.4.4), without their predictors.
#pragma once

#include <functional>

#include "pdf/reader/filters/decode_buffer.h"

namespace vexa::pdf {

// Whether the data begins with a zlib header (RFC 1950, 2.2), and whether that asks for a preset dictionary.
bool has_zlib_header(ByteView data);
bool needs_preset_dictionary(ByteView zlib_data);

inline constexpr std::size_t zlib_header_size = 2;
inline constexpr std::size_t zlib_checksum_size = 4;

// Takes a zlib stream, gzip members or bare deflate data. See ReaderContext for `accept_missing_checksum`.
Status decode_flate(ByteView input, DecodeBuffer& output, PdfBudget& budget,
                    const std::function<Status()>& accept_missing_checksum);

// The end code is required.
Status decode_lzw(ByteView input, double early_change, DecodeBuffer& output, PdfBudget& budget);

}  // namespace vexa::pdf
