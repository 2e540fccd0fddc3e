#pragma once

#include "pdf/reader/document.h"

namespace vexa::pdf {

// A group attributes dictionary (ISO 32000-1, 11.6.6).
struct TransparencyGroup {
  bool isolated = false;
};

// Fails for a knockout group, and for one in a colour space other than DeviceRGB.
Result<TransparencyGroup> parse_transparency_group(PdfDocument& document, const PdfObject& value);

}  // namespace vexa::pdf
