// The filters that work byte by byte. Each stops at its end marker, and does not insist on one.
#pragma once

#include "pdf/reader/filters/decode_buffer.h"

namespace vexa::pdf {

// ISO 32000-1, 7.4.2, 7.4.3 and 7.4.5.
Status decode_ascii_hex(ByteView input, DecodeBuffer& output, PdfBudget& budget);
Status decode_ascii85(ByteView input, DecodeBuffer& output, PdfBudget& budget);
Status decode_run_length(ByteView input, DecodeBuffer& output);

// The code that ends run-length data. Smaller ones begin a literal run, and larger ones a repeated byte.
inline constexpr std::uint8_t run_length_end = 128;

}  // namespace vexa::pdf
