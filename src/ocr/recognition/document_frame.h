// What stands around the engine's page texts in each output.
#pragma once

#include <string>

#include "ocr/request/output_format.h"

namespace vexa::ocr {

// Before the first page.
std::string document_head(OutputFormat format);

// After the last page.
std::string_view document_tail(OutputFormat format);

}  // namespace vexa::ocr
