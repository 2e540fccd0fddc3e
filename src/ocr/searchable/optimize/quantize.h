#pragma once

#include <optional>

#include "base/stop_test.h"
#include "ocr/image/image.h"

namespace vexa::ocr {

struct IndexedPixels {
  Bytes lookup;   // Up to 256 colours, in the layout of the image.
  Bytes indices;  // One for each pixel.
};

// Maps a gray or RGB image that is not empty to a palette, without dithering. The quality, from 1 to 100,
// sets both the number of colours and the error allowed, which is none at 100. A greater error gives nothing.
Result<std::optional<IndexedPixels>> quantize_to_palette(const ImageView& image, unsigned quality,
                                                         const StopTest& stop);

}  // namespace vexa::ocr
