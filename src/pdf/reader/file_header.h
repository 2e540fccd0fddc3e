// What the first bytes of a file say (ISO 32000-1, 7.5.2 and F.3.3).
#pragma once

#include <optional>
#include <string>

#include "base/bytes.h"
#include "pdf/reader/pdf_budget.h"

namespace vexa::pdf {

// Where "%PDF-" stands, if that is within the first 1,024 bytes.
std::optional<std::size_t> find_header(ByteView source);

// The three characters after it.
std::optional<std::string> read_header_version(ByteView source);

// Whether the first object is a linearization dictionary that gives the file's true length.
bool is_linearized(ByteView source, PdfBudget& budget);

}  // namespace vexa::pdf
