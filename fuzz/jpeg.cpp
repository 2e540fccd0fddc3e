// A JPEG file.

#include "codecs/jpeg/decoder.h"
#include "codecs/jpeg/extent.h"
#include "harness.h"

namespace vexa::fuzz {

// Measures the JPEG stream's length, then decodes it with one of three colour transforms picked by
// the input's length.
void fuzz_one(ByteView input, const StopTest& stop) {
  (void)codecs::jpeg_stream_length(input);
  ignore(codecs::decode_jpeg(input, byte_limit, static_cast<codecs::ColorTransform>(input.size() % 3), stop));
}

}  // namespace vexa::fuzz
