// From coefficients to pixels, in integer arithmetic whose every rounding is fixed.
#pragma once

#include "base/stop_test.h"
#include "codecs/jpeg/frame.h"

namespace vexa::codecs::jpeg {

// Dequantises and inverts the DCT into eight rows that lie `stride` apart. `coefficients` are the first one
// or more of a block; the rest are zero.
void reconstruct_block(std::span<const std::int32_t> coefficients, const QuantTable& table,
                       std::uint8_t* samples, std::size_t stride);

// Upsamples the components into four bytes to a pixel. With `transform`, the first three are YCbCr.
Result<Bytes> assemble_pixels(const Frame& frame, bool transform, StopPacer& pacer);

}  // namespace vexa::codecs::jpeg
