// Text regions place symbols (T.88, 6.4).
#pragma once

#include "codecs/jbig2/generic_region.h"
#include "codecs/jbig2/huffman.h"

namespace vexa::codecs::jbig2 {

// The defaults are those of an aggregate symbol (Table 17).
struct TextRegionParams {
  std::uint32_t num_instances = 0;
  std::optional<RefinementTemplate> refinement;
  unsigned symbol_code_length = 0;
  unsigned log_strips = 0;
  bool top_corner = true;
  bool right_corner = false;
  bool transposed = false;
  Combination combination = Combination::bit_or;
  bool default_pixel = false;
  int ds_offset = 0;
};

// The arithmetic form, on a decoder that the caller may go on using.
Result<Jbig2Bitmap> decode_text_region(Size size, const TextRegionParams& params, const SymbolList& symbols,
                                       MqDecoder& decoder);

// 7.4.3, from the flags on.
Result<Jbig2Bitmap> decode_text_region_segment(Size size, ByteReader reader, const SymbolList& symbols,
                                               TableSelector tables, Jbig2Budget& budget);

}  // namespace vexa::codecs::jbig2
