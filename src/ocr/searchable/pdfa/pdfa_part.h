#pragma once

namespace vexa::ocr {

// The value is the number of the part of ISO 19005.
enum class PdfaPart { one = 1, two = 2, three = 3 };

}  // namespace vexa::ocr
