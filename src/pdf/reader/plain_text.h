#pragma once

#include <string>

#include "base/bytes.h"
#include "base/result.h"
#include "pdf/reader/pdf_budget.h"

namespace vexa::pdf {

// A rough text of a content stream, without regard to fonts: the strings that it shows, with a line break
// where the position moves and an empty line where it drops by about two lines.
Result<std::string> extract_plain_text(ByteView content, PdfBudget& budget);

}  // namespace vexa::pdf
