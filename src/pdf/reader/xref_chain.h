// Cross-reference tables and streams, and the updates that they chain (ISO 32000-1, 7.5.4 to 7.5.8).
#pragma once

#include "pdf/reader/document.h"

namespace vexa::pdf {

struct XrefChain {
  XrefMap xref;
  PdfObject trailer;                 // The newest, with what it lacks of the older ones' document-wide keys.
  std::uint64_t highest_number = 0;  // Free entries count.
};

// Follows the chain from the file's last "startxref". Any flaw in it fails.
Result<XrefChain> read_xref_chain(PdfDocument& document);

}  // namespace vexa::pdf
