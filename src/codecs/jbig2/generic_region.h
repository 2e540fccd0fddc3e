// Bitmaps that are coded pixel by pixel: generic regions (T.88, 6.2) and refinements (6.3).
#pragma once

#include "base/byte_reader.h"
#include "codecs/jbig2/arithmetic_decoder.h"
#include "codecs/jbig2/bitmap.h"

namespace vexa::codecs::jbig2 {

struct GenericTemplate {
  unsigned number = 0;               // 0 to 3
  std::array<Offset, 4> adaptive{};  // Only template 0 uses more than the first.
  bool typical_prediction = false;
};

struct RefinementTemplate {
  unsigned number = 0;               // 0 or 1
  std::array<Offset, 2> adaptive{};  // Only template 0 uses them.
};

// Both read as many adaptive pixels as the template has.
Result<GenericTemplate> read_generic_template(ByteReader& reader, unsigned number);
Result<RefinementTemplate> read_refinement_template(ByteReader& reader, unsigned number);

// Template `number` with its adaptive pixels where the standard's figures show them.
GenericTemplate nominal_template(unsigned number);

Result<Jbig2Bitmap> decode_generic_region(Size size, const GenericTemplate& form, MqDecoder& decoder);

// The top left pixel of `reference` lies at `reference_at` of the result.
Result<Jbig2Bitmap> decode_refinement_region(Size size, const RefinementTemplate& form,
                                             const Jbig2Bitmap& reference, Offset reference_at,
                                             MqDecoder& decoder);

// 7.4.6, from the flags on.
Result<Jbig2Bitmap> decode_generic_segment(Size size, ByteReader reader, Jbig2Budget& budget);

}  // namespace vexa::codecs::jbig2
