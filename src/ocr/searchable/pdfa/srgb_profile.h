#pragma once

#include "base/bytes.h"

namespace vexa::ocr {

// A small sRGB display profile of ICC version 2.1, since PDF/A-1 refuses version 4.
Bytes make_srgb_profile();

}  // namespace vexa::ocr
