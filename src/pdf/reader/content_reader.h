// The operations of a content stream (ISO 32000-1, 7.8.2), one at a time.
#pragma once

#include <optional>
#include <string>

#include "pdf/reader/inline_image.h"

namespace vexa::pdf {

struct ContentOperation {
  std::string name;  // Any token that is neither a name nor a number.
  Array operands;
  std::optional<InlineImage> image;  // Of BI.
};

class ContentReader {
 public:
  // Inline images borrow from `content`.
  ContentReader(ByteView content, PdfBudget& budget) : lexer_(content), budget_(budget) {}

  // Nothing at the end, where operands without an operator are dropped. Fails for bad syntax, and for more
  // than 64 operands in a row.
  Result<std::optional<ContentOperation>> next();

 private:
  PdfLexer lexer_;
  PdfBudget& budget_;
};

}  // namespace vexa::pdf
