// Page labels (ISO 32000-1, 12.4.2).
#pragma once

#include <string>
#include <vector>

#include "pdf/reader/document.h"

namespace vexa::pdf {

// One range of pages.
struct PageLabelEntry {
  std::string page_number;  // Of the range's first page, counted from 1.
  std::string start;
  std::string prefix;
  std::string style;  // "DecimalArabicNumerals", "UppercaseLetters", "NoNumber" and the like.

  bool operator==(const PageLabelEntry&) const = default;
};

// The ranges in tree order. Malformed keys and entries are left out.
Result<std::vector<PageLabelEntry>> read_page_labels(PdfDocument& document, const PdfObject& catalog);

}  // namespace vexa::pdf
