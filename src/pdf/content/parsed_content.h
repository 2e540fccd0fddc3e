// A content stream as a list of operators (ISO 32000-1, 7.8.2), so that a form or a glyph is parsed only
// once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pdf/reader/object.h"
#include "pdf/reader/pdf_budget.h"
#include "pdf/reader/stream_data.h"

namespace vexa::pdf {

struct ContentImage {
  PdfObject dictionary;  // With the keys of an image XObject.
  ByteView data;
};

struct ContentOperator {
  std::string name;
  Array operands;
  std::unique_ptr<ContentImage> image;  // Of BI.
};

struct ParsedContent {
  StreamData text;  // Inline images borrow from it.
  std::vector<ContentOperator> operators;
};

// Fails for bad syntax, and for more than 64 operands in a row.
Result<ParsedContent> parse_content(StreamData text, PdfBudget& budget);

// Spells out the abbreviated keys of an inline image, and a colour space or filter that is a single name.
PdfObject expand_inline_image_dict(const Dictionary& entries);

}  // namespace vexa::pdf
