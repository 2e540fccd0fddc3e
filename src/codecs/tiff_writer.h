// Writes little-endian TIFF 6.0 files of one image in one strip.
#pragma once

#include <optional>

#include "base/stop_test.h"
#include "codecs/rgba_view.h"

namespace vexa::codecs {

enum class TiffColor { rgb, rgba, cmyk, gray, mono };

// The values are those of the Compression tag. `jpeg` takes only `rgb` and `gray`, the fax codings only
// `mono`.
enum class TiffCompression : std::uint16_t {
  none = 1,
  ccitt_rle = 2,
  ccitt_t4 = 3,
  ccitt_t6 = 4,
  lzw = 5,
  jpeg = 7,
  packbits = 32773,
  deflate = 32946,
};

// "none", "packbits", "lzw", "deflate", "jpeg", "ccittrle", "ccittt4" or "ccittfax3", "ccittt6" or
// "ccittfax4".
std::optional<TiffCompression> tiff_compression_named(std::string_view name);

struct TiffOptions {
  TiffColor color = TiffColor::rgb;
  Resolution resolution;
  TiffCompression compression = TiffCompression::none;
  bool dither = false;  // For `mono`: an ordered 4 x 4 dither in place of one threshold.
};

// `byte_limit` bounds both the uncompressed samples and the file.
Result<Bytes> encode_tiff(const RgbaView& image, const TiffOptions& options,
                          std::uint64_t byte_limit = unlimited, const StopTest& stop = {});

}  // namespace vexa::codecs
