#pragma once

#include <cstdint>

#include "pdf/images/image_description.h"

namespace vexa::pdf {

// An image's samples with all filters undone, in rows from top to bottom.
struct ImageSamples {
  enum class Layout {
    packed,     // As in ISO 32000-1, 8.9.3, though a row may be longer than the image is wide.
    in_pixels,  // Four bytes to a pixel: gray three times and 255, or RGB and 255, or CMYK.
  };

  StreamData data;
  std::size_t row_size = 0;
  Layout layout = Layout::packed;
};

// `data` is decrypted. Fails unless it holds exactly the described image.
Result<ImageSamples> decode_image_samples(PdfDocument& document, const ImageDescription& image,
                                          StreamData data, std::uint64_t byte_budget);

}  // namespace vexa::pdf
