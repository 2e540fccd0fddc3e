#pragma once

#include <span>

#include "base/stop_test.h"
#include "ocr/image/image.h"

namespace vexa::ocr {

// A little-endian TIFF 6.0 file with one directory for each page: 8-bit gray, PackBits, one row to a strip,
// no resolution unit. There must be at least one page, and all must be gray.
Result<Bytes> encode_gray_tiff(std::span<const Image> pages, const StopTest& stop = {});

}  // namespace vexa::ocr
