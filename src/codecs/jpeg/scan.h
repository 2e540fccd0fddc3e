#pragma once

#include "base/stop_test.h"
#include "codecs/jpeg/frame.h"

namespace vexa::codecs::jpeg {

// Decodes the scan with the SOS payload `header` from the start of `data`, and returns what is left of that.
// A sequential scan gives the frame's samples, a progressive one adds to its coefficients.
Result<ByteView> decode_scan(ByteView header, ByteView data, const Tables& tables, Frame& frame,
                             StopPacer& pacer);

}  // namespace vexa::codecs::jpeg
