#pragma once

#include "base/stop_test.h"
#include "ocr/image/image.h"

namespace vexa::ocr {

// A baseline JFIF file of a gray or RGB image, without chroma subsampling or a resolution, with the tables of
// ITU-T T.81, annex K, scaled to a quality from 1 to 100.
Result<Bytes> write_baseline_jpeg(const ImageView& image, int quality, const StopTest& stop);

}  // namespace vexa::ocr
