#pragma once

#include "base/result.h"
#include "pdf/reader/lexer.h"
#include "pdf/reader/object.h"
#include "pdf/reader/pdf_budget.h"

namespace vexa::pdf {

// Whether a string in angle brackets remembers that form, so that it is written the same way.
enum class HexForm { forget, keep };

// Parses one value (ISO 32000-1, 7.3), or an operator, which comes back as a token, and leaves the lexer
// after it. Every value, nested ones too, costs one step of the budget; strings and very long tokens also
// cost their size. Fails for bad syntax, at the end of the data, and for more than 64 levels of nesting.
Result<PdfObject> parse_object(PdfLexer& lexer, PdfBudget& budget, HexForm hex_form = HexForm::forget);

}  // namespace vexa::pdf
