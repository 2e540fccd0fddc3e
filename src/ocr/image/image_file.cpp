/*
 * Picks a reader by the leading bytes and offers helpers over it. decode_shown, shown_size and
 * shown_density apply the current page's orientation to its pixels, sides and density, while
 * decode_image and detect_image_density give the first page as stored.
 */
#include "ocr/image/image_file.h"

#include "ocr/image/formats/formats.h"
#include "ocr/image/image_format.h"

namespace vexa::ocr {

Result<std::unique_ptr<ImageFile>> open_image(ByteView bytes) {
  const GuessedFormat guess =
      TRY(required(guess_image_format(bytes), "the image format could not be determined"));
  switch (guess.format) {
    case ImageFormat::png: return open_png(bytes);
    case ImageFormat::jpeg: return open_jpeg(bytes);
    case ImageFormat::webp: return open_webp(bytes);
    case ImageFormat::tiff: return open_tiff(bytes);
    case ImageFormat::bmp: return open_bmp(bytes);
    case ImageFormat::pnm: return open_pnm(bytes);
    case ImageFormat::other: break;
  }
  return fail("the image format {} is not supported", guess.name);
}

Result<Image> decode_shown(ImageFile& file, const DecodeLimits& limits) {
  Image stored = TRY(file.decode(limits));
  if (file.orientation() == ImageOrientation::top_left) return stored;
  // Turning keeps the pixel count and the layout, so both buffers are equally large: a decoded
  // picture of 300 bytes needs a limit of at least 600. An upright one has returned above and
  // needs only its own 300.
  if (saturating_mul(stored.pixels.size(), 2) > limits.max_bytes) return fail(allocation_limit_exceeded);
  return orient_image(stored.view(), file.orientation(), limits.stop);
}

ImageSize shown_size(const ImageFile& file) { return shown_size(file.size(), file.orientation()); }

std::optional<Density> shown_density(const ImageFile& file) {
  const std::optional<Density> density = file.density();
  // A quarter turn exchanges the axes: a stored 300 by 150 is shown as 150 by 300.
  if (!density || !swaps_sides(file.orientation())) return density;
  return Density{density->y, density->x};
}

Result<Image> decode_image(ByteView bytes, const DecodeLimits& limits) {
  return TRY(open_image(bytes))->decode(limits);
}

Result<std::optional<Density>> detect_image_density(ByteView bytes) {
  const auto file = open_image(bytes);
  if (!file) return fail("Invalid input image: {}", file.error().message);
  return (*file)->density();
}

}  // namespace vexa::ocr
