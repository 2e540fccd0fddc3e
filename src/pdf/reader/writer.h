// Values back to PDF syntax. Nothing here charges a budget.
#pragma once

#include "base/bytes.h"
#include "base/result.h"
#include "pdf/reader/object.h"

namespace vexa::pdf {

// Appends the value. Fails, with part of it written, for more than 128 levels of nesting.
Status write_object(const PdfObject& object, Bytes& output, int depth = 0);

void write_literal_string(ByteView bytes, Bytes& output);

}  // namespace vexa::pdf
