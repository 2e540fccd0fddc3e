// Writes JFIF files, sequential or progressive, without chroma subsampling.
#pragma once

#include "base/stop_test.h"
#include "codecs/rgba_view.h"

namespace vexa::codecs {

enum class JpegColor { gray, rgb, cmyk };

struct JpegEncodeRequest {
  RgbaView image;  // It is composited over white.
  JpegColor color = JpegColor::rgb;
  std::uint8_t quality = 75;  // Limited to 1 to 100.
  bool optimize = false;      // Huffman tables made for this image, at the cost of one more pass.
  bool progressive = false;
  std::uint16_t x_density = 72;  // Dots per inch.
  std::uint16_t y_density = 72;
};

Result<Bytes> encode_jpeg(const JpegEncodeRequest& request, std::uint64_t byte_limit = unlimited,
                          const StopTest& stop = {});

}  // namespace vexa::codecs
