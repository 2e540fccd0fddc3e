#pragma once

#include <optional>

#include "base/bytes.h"
#include "base/result.h"

namespace vexa::codecs {

struct JpegHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t dpi = 72;                   // From JFIF or Exif data, where there is any.
  std::uint8_t channels = 0;                // 1, 3 or 4
  std::optional<std::uint8_t> orientation;  // Exif's, 1 to 8
};

// Reads up to the first frame header of a Huffman-coded DCT process.
Result<JpegHeader> probe_jpeg_header(ByteView data);

}  // namespace vexa::codecs
