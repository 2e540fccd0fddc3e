// The few fields of Exif data (CIPA DC-008) that a reader of pictures needs. Exif data is a TIFF structure
// (TIFF 6.0, section 2), whose first directory holds them.
#pragma once

#include <optional>

#include "base/bytes.h"

namespace vexa::codecs {

struct ExifFields {
  std::optional<std::uint8_t> orientation;  // Tag 274, 1 to 8
  double x_resolution = 0;                  // Tag 282; 0 when absent or unusable
  bool per_centimetre = false;              // Tag 296 says centimetres rather than inches
};

// `data` is the TIFF structure, or an "Exif\0\0" identifier followed by it, as in a JPEG APP1 segment. What
// is malformed or out of bounds is ignored. The work is bounded by the size of `data`, and nothing is
// allocated.
ExifFields read_exif(ByteView data);

}  // namespace vexa::codecs
