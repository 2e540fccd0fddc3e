#pragma once

#include "base/bytes.h"
#include "base/result.h"
#include "pdf/fonts/font.h"
#include "pdf/reader/pdf_budget.h"

namespace vexa::pdf {

// Reads a ToUnicode CMap (ISO 32000-1, 9.10.3) whose codes all have one byte, or all two. Anything irregular
// fails the whole map, as does one without entries.
Result<UnicodeMap> parse_to_unicode_cmap(ByteView data, PdfBudget& budget);

}  // namespace vexa::pdf
