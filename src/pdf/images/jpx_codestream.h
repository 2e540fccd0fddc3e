// Checks a JPEG 2000 codestream (ITU-T T.800) before the decoder, which has no limits of its own, gets to see
// it.
#pragma once

#include <cstdint>

#include "base/bytes.h"
#include "base/stop_test.h"

namespace vexa::pdf {

// How both the boxes and the codestream write the one depth that we take.
inline constexpr std::uint8_t jpx_unsigned_8_bits = 7;

struct JpxShape {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::uint64_t components = 0;  // 1 or 3.

  bool operator==(const JpxShape&) const = default;
};

struct JpxSurvey {
  ByteView codestream;              // Without whatever follows the last tile-part and the end marker.
  std::uint64_t decoder_bytes = 0;  // An upper estimate of the memory that decoding takes.
};

// Walks all headers of a codestream (Annex A), which must have every tile of `shape` in unsigned 8-bit
// samples at full resolution.
Result<JpxSurvey> survey_jpx_codestream(ByteView codestream, const JpxShape& shape, const StopTest& stop);

}  // namespace vexa::pdf
