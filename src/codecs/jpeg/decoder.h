// Decodes the sequential and progressive Huffman processes of ITU-T T.81, with 8-bit samples.
#pragma once

#include "base/stop_test.h"
#include "codecs/jpeg/header.h"

namespace vexa::codecs {

// Whether the components are YCbCr or YCCK. An Adobe marker in the stream overrules the caller.
enum class ColorTransform { off, on, unspecified };

struct DecodedJpeg {
  JpegHeader header;
  Bytes pixels;  // Four bytes each: gray three times and 255, or RGB and 255, or CMYK as the stream has it.
};

// The pixels and the working buffers must each fit `byte_limit`, else "image exceeds memory budget".
Result<DecodedJpeg> decode_jpeg(ByteView data, std::uint64_t byte_limit,
                                ColorTransform color_transform = ColorTransform::unspecified,
                                const StopTest& stop = {});

}  // namespace vexa::codecs
