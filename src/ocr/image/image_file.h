// Reads PNG, JPEG, TIFF, WebP, BMP and PNM files from memory. Nothing is ever printed. Unless said otherwise,
// a failure's text is a bare description, for the caller to put its own prefix before.
#pragma once

#include <memory>
#include <optional>

#include "base/arithmetic.h"
#include "base/stop_test.h"
#include "ocr/image/image.h"
#include "ocr/image/image_orientation.h"

namespace vexa::ocr {

// In dots per inch, as declared: it may be zero or negative.
struct Density {
  double x = 0;
  double y = 0;
};

struct DecodeLimits {
  // Bounds the decoded pixels, and any one buffer whose size the file chooses.
  std::uint64_t max_bytes = std::uint64_t{512} << 20;
  StopTest stop;  // Its text is passed on unchanged.

  static DecodeLimits for_pixels(std::uint64_t max_pixels, StopTest stop = {}) {
    return {saturating_mul(max_pixels, 8), std::move(stop)};
  }
};

// A file whose header has been read. It borrows the file's bytes.
class ImageFile {
 public:
  virtual ~ImageFile() = default;

  // These describe the current page, which is the first at the start, as it is stored.
  virtual ImageSize size() const = 0;
  virtual std::optional<Density> density() const { return std::nullopt; }
  virtual ImageOrientation orientation() const { return ImageOrientation::top_left; }

  // At most once for each page. Wider samples are scaled to 8 bits; the layout is `rgba` exactly when the
  // file has transparency, and `gray` when it has one opaque channel.
  virtual Result<Image> decode(const DecodeLimits& limits) = 0;

  // False after the last page. Only TIFF has more than one.
  virtual Result<bool> next_page() { return false; }
};

Result<std::unique_ptr<ImageFile>> open_image(ByteView bytes);

// The current page as it is shown: turned as its orientation says. Turning takes a second buffer, which must
// fit in `limits.max_bytes` together with the decoded one.
Result<Image> decode_shown(ImageFile& file, const DecodeLimits& limits);
ImageSize shown_size(const ImageFile& file);
std::optional<Density> shown_density(const ImageFile& file);

// Shorthand for the first page.
Result<Image> decode_image(ByteView bytes, const DecodeLimits& limits = {});

// From PNG pHYs, JPEG JFIF, TIFF tags or a BMP header. Fails with "Invalid input image: " and a description.
Result<std::optional<Density>> detect_image_density(ByteView bytes);

}  // namespace vexa::ocr
