// Images inside a content stream (ISO 32000-1, 8.9.7).
#pragma once

#include <string_view>

#include "base/result.h"
#include "pdf/reader/lexer.h"
#include "pdf/reader/object.h"
#include "pdf/reader/pdf_budget.h"

namespace vexa::pdf {

inline constexpr std::string_view invalid_content_stream = "invalid PDF content stream";

struct InlineImage {
  Dictionary dictionary;  // As written, abbreviations and all.
  ByteView data;          // Borrowed from the content.

  // The first value under either form of a key, or the null object.
  const PdfObject& get(std::string_view key, std::string_view abbreviation) const;
};

// Reads from just after "BI" to just after "EI", or to the end of the content if there is none. Every failure
// is `invalid_content_stream`.
Result<InlineImage> read_inline_image(PdfLexer& lexer, PdfBudget& budget);

}  // namespace vexa::pdf
