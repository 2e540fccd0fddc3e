#pragma once

#include <cstdint>
#include <optional>

#include "codecs/jpeg/encoder.h"
#include "codecs/png_writer.h"
#include "codecs/tiff_writer.h"

namespace vexa::pdf {

// `rgba` is a PNG file that always has an alpha channel and records no resolution.
enum class PageFormat { ppm, pgm, pbm, png, rgba, jpeg, tiff, ps, eps, svg };

// How the pages of one run are turned into files.
struct PageOutputOptions {
  // In output pixels. A width or height that is not positive leaves that direction uncropped.
  double crop_x = 0;
  double crop_y = 0;
  double crop_width = 0;
  double crop_height = 0;

  // In dots per inch.
  double resolution_x = 150;
  double resolution_y = 150;

  PageFormat format = PageFormat::ppm;
  codecs::ColorMode colour_mode = codecs::ColorMode::rgb;

  // In pixels; 0 when not given. A negative x or y follows the other, keeping the aspect ratio.
  std::int64_t scale_to = 0;
  std::int64_t scale_to_x = 0;
  std::int64_t scale_to_y = 0;

  // Bounds a page's file and its pixel memory; four times as many units bound its painting work.
  std::uint64_t output_byte_limit = unlimited;

  codecs::PngCompression png_compression = codecs::PngCompression::deflate;

  // Nothing stands for a name that is not known, which fails a TIFF page.
  std::optional<codecs::TiffCompression> tiff_compression = codecs::TiffCompression::none;

  codecs::JpegColor jpeg_colour = codecs::JpegColor::rgb;
  bool jpeg_progressive = false;
  std::uint8_t jpeg_quality = 75;
  bool jpeg_optimize = false;

  bool transparent = false;
  bool vector_antialias = true;  // Of paths and clips.
  bool antialias = true;         // Of glyphs.
  bool scale_dimension_before_rotation = false;
  bool use_cropbox = false;
  bool hide_annotations = false;

  std::uint64_t work_limit() const { return saturating_mul(output_byte_limit, 4); }
};

}  // namespace vexa::pdf
