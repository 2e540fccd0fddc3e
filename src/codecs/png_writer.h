// Writes PNG files and binary PNM files.
#pragma once

#include <optional>

#include "base/stop_test.h"
#include "codecs/rgba_view.h"

namespace vexa::codecs {

enum class ImageFormat {
  png,       // RGB if every pixel is opaque, else RGBA
  png_rgba,  // always with alpha
  png_gray,
  png_mono,  // one bit to a pixel
  ppm,
  pgm,
  pbm,
};

enum class PngCompression {
  deflate,
  stored,  // For a file that is read straight back: as large as its samples, and far quicker both ways.
};

struct ImageFileOptions {
  ImageFormat format = ImageFormat::png;
  ColorMode color_mode = ColorMode::rgb;  // What `png` and `png_rgba` put into their three colour channels.
  std::optional<Resolution> resolution;   // Only a PNG records it.
  PngCompression compression = PngCompression::deflate;
};

// Fails rather than return more than `byte_limit` bytes.
Result<Bytes> encode_png_or_pnm(const RgbaView& image, const ImageFileOptions& options,
                                std::uint64_t byte_limit = unlimited, const StopTest& stop = {});

}  // namespace vexa::codecs
