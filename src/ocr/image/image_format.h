// Telling image files by their first bytes.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"

namespace vexa::ocr {

// `other` is a format that is known to be an image and that we do not decode, such as GIF.
enum class ImageFormat { png, jpeg, webp, tiff, bmp, pnm, other };

struct GuessedFormat {
  ImageFormat format;
  std::string_view name;
};

std::optional<GuessedFormat> guess_image_format(ByteView bytes);

// Nothing when `bytes` are an image; otherwise they must be text that lists image names, one to a line.
Result<std::optional<std::vector<std::string_view>>> image_list(ByteView bytes);

}  // namespace vexa::ocr
