// The readers behind open_image, and what they share. Each is given a file that has its signature.
#pragma once

#include "ocr/image/image_file.h"

namespace vexa::ocr {

Result<std::unique_ptr<ImageFile>> open_bmp(ByteView bytes);
Result<std::unique_ptr<ImageFile>> open_jpeg(ByteView bytes);
Result<std::unique_ptr<ImageFile>> open_png(ByteView bytes);
Result<std::unique_ptr<ImageFile>> open_pnm(ByteView bytes);
Result<std::unique_ptr<ImageFile>> open_tiff(ByteView bytes);
Result<std::unique_ptr<ImageFile>> open_webp(ByteView bytes);

inline constexpr std::string_view allocation_limit_exceeded = "memory limit exceeded";
inline constexpr std::string_view truncated_image = "unexpected end of file";

inline constexpr double centimetres_per_inch = 2.54;
inline constexpr double metres_per_inch = 0.0254;

template <typename File>
Result<std::unique_ptr<ImageFile>> open_as(ByteView bytes) {
  auto file = std::make_unique<File>(bytes);
  TRY(file->read_header());
  return std::unique_ptr<ImageFile>(std::move(file));
}

inline Result<Image> allocate_image(ImageSize size, PixelLayout layout, const DecodeLimits& limits) {
  if (size.pixel_count() == 0) return fail("image has no pixels");
  if (saturating_mul(size.pixel_count(), bytes_per_pixel(layout)) > limits.max_bytes) {
    return fail(allocation_limit_exceeded);
  }
  return Image::blank(size, layout);
}

// Maps 0..max to 0..255, to the nearest value.
constexpr std::uint8_t scale_sample(std::uint64_t value, std::uint64_t max) {
  return static_cast<std::uint8_t>((value * 255 + max / 2) / max);
}

// One colour channel of a CMYK pixel, from how much light its ink and the black ink let through.
constexpr std::uint8_t light_through(unsigned ink, unsigned black) { return (ink * black + 127) / 255; }

}  // namespace vexa::ocr
