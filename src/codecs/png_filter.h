#pragma once

#include "base/bytes.h"
#include "base/result.h"

namespace vexa::codecs {

// Undoes the filter of one row in place (ISO 15948, 9). What `previous` lacks of the row above, all of it
// for a first row, reads as zeros. `bytes_per_pixel` is at least 1. An empty row takes any filter type.
Status png_unfilter_row(MutableByteView row, ByteView previous, std::size_t bytes_per_pixel,
                        std::uint8_t filter_type);

}  // namespace vexa::codecs
