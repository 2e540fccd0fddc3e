// From pixels to coefficients, in double precision.
#pragma once

#include "codecs/jpeg/block.h"
#include "codecs/jpeg/encoder.h"

namespace vexa::codecs::jpeg {

// One component of the block in the given column and row of blocks. The image's edges repeat beyond it.
CoefficientBlock transform_block(const JpegEncodeRequest& request, std::size_t component, std::size_t column,
                                 std::size_t row, const QuantTable& table);

}  // namespace vexa::codecs::jpeg
