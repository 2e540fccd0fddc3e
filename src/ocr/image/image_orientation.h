// Pictures whose rows are stored otherwise than they are shown: the Orientation tag of TIFF 6.0 (274), which
// Exif (CIPA DC-008, tag 0x0112) shares.
#pragma once

#include <optional>

#include "base/result.h"
#include "base/stop_test.h"
#include "ocr/image/image.h"

namespace vexa::ocr {

// Where the first stored row and the first stored column are shown: `right_top` puts the first row on the
// right and the first column at the top, so the stored picture is turned a quarter clockwise to be shown.
enum class ImageOrientation : std::uint8_t {
  top_left = 1,
  top_right,
  bottom_right,
  bottom_left,
  left_top,
  right_top,
  right_bottom,
  left_bottom,
};

// From the tag's value; nothing unless it is 1 to 8.
std::optional<ImageOrientation> image_orientation(std::uint32_t value);

// From Exif data, with or without the "Exif\0\0" identifier of a JPEG segment; nothing when it holds no
// usable orientation.
std::optional<ImageOrientation> exif_orientation(ByteView exif);

// True when the shown picture is as wide as the stored one is high.
constexpr bool swaps_sides(ImageOrientation orientation) { return orientation >= ImageOrientation::left_top; }

constexpr ImageSize shown_size(ImageSize stored, ImageOrientation orientation) {
  return swaps_sides(orientation) ? ImageSize{stored.height, stored.width} : stored;
}

// The stored picture `image` as it is shown, in a new buffer.
Result<Image> orient_image(const ImageView& image, ImageOrientation orientation, const StopTest& stop = {});

}  // namespace vexa::ocr
