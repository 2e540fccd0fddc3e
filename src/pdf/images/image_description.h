// What an image dictionary says (ISO 32000-1, 8.9.5), checked for consistency.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "pdf/images/image_color_space.h"
#include "pdf/reader/document.h"

namespace vexa::pdf {

// By the last filter. `plain` data needs only those that serve any stream.
enum class ImageCodec { plain, fax, jpeg, jbig2, jpeg2000 };

struct ImageFilters {
  ImageCodec codec = ImageCodec::plain;
  PdfObject codec_parameters;
  PdfObject before_codec;  // A stream dictionary with the other filters and their parameters.
};

struct SampleRange {
  std::int32_t min = 0;
  std::int32_t max = 0;
};

// A pixel is transparent when each of its samples, as stored, lies in the range of its component.
using ColorKey = std::array<SampleRange, 4>;

struct ImageDescription {
  std::size_t width = 0;  // Neither is 0, and the pixels fit the byte budget.
  std::size_t height = 0;
  std::size_t bits = 0;  // Of a sample: 1, 2, 4, 8 or 16.
  bool image_mask = false;
  bool interpolate = false;
  ImageFilters filters;
  ImageColorSpace color_space;
  std::optional<std::vector<double>> decode;  // Two for each sample of a pixel.

  std::optional<ObjectId> mask_id;
  std::optional<ColorKey> color_key;
  std::optional<std::vector<double>>
      matte;  // The colour that the samples were blended with, under `mask_id`.

  std::size_t pixel_bytes() const { return width * height * bytes_per_pixel; }
};

Result<ImageDescription> describe_image(PdfDocument& document, const PdfObject& dictionary,
                                        std::uint64_t byte_budget, const PdfObject* color_spaces);

}  // namespace vexa::pdf
