// The two models in the module's read-only data.
#pragma once

#include <string_view>

#include "base/bytes.h"

namespace vexa::ocr {

inline constexpr std::string_view english_language = "eng";
inline constexpr std::string_view orientation_language = "osd";

ByteView builtin_english_model();

// For orientation and script detection.
ByteView builtin_orientation_model();

}  // namespace vexa::ocr
