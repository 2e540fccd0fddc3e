// Bookmarks (ISO 32000-1, 12.3.3).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "pdf/reader/document.h"

namespace vexa::pdf {

struct OutlineEntry {
  std::string title;
  std::string level;  // Counted from 1.
  std::string page;   // Counted from 1; "0" when the item leads to no page.

  bool operator==(const OutlineEntry&) const = default;
};

// The items that have a title, each before its children.
Result<std::vector<OutlineEntry>> read_outline(PdfDocument& document, const PdfObject& catalog,
                                               std::span<const ObjectId> page_ids);

}  // namespace vexa::pdf
