// Pattern dictionaries (T.88, 6.7) and the halftone regions that lay their patterns on a grid (6.6).
#pragma once

#include "base/byte_reader.h"
#include "codecs/jbig2/bitmap.h"

namespace vexa::codecs::jbig2 {

struct PatternDictionary {
  Jbig2Bitmap collective;  // All patterns side by side.
  std::int64_t pattern_width = 0;
  std::int64_t pattern_count = 0;
};

Result<PatternDictionary> decode_pattern_dictionary(ByteReader reader, Jbig2Budget& budget);

// 7.4.5, from the flags on.
Result<Jbig2Bitmap> decode_halftone_region(Size size, ByteReader reader, const PatternDictionary& patterns,
                                           Jbig2Budget& budget);

}  // namespace vexa::codecs::jbig2
