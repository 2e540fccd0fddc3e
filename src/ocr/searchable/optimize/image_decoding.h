// Strict decoding: data that is not exactly what the image's dictionary calls for fails, for an image must
// not be rewritten from a guess.
#pragma once

#include "base/stop_test.h"
#include "ocr/searchable/optimize/optimizable_image.h"

namespace vexa::ocr {

// The samples of an unfiltered or Flate image, with any predictor undone. It never inflates more than those.
Result<Bytes> decode_flate_predictor_stream(const pdf::EditableDocument& document,
                                            const OptimizableImage& image, const StopTest& stop);

// The pixels of a JPEG image, in the layout of its colour space.
Result<Image> decode_jpeg_stream(const OptimizableImage& image, std::uint64_t max_pixels,
                                 const StopTest& stop);

}  // namespace vexa::ocr
