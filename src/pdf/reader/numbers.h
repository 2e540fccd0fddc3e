// Finite numbers, and arrays of them, where the value and each element may be indirect. All fail for a value
// of another shape, null included: `resolve_matrix(document, form.get("Matrix")).value_or(Matrix{})`.
#pragma once

#include <vector>

#include "base/geometry.h"
#include "pdf/reader/document.h"

namespace vexa::pdf {

Result<double> resolve_number(PdfDocument& document, const PdfObject& value);
Result<std::vector<double>> resolve_numbers(PdfDocument& document, const PdfObject& value);

// Exactly four numbers, in the array's order.
Result<Rect> resolve_rectangle(PdfDocument& document, const PdfObject& value);

// Exactly six numbers.
Result<Matrix> resolve_matrix(PdfDocument& document, const PdfObject& value);

}  // namespace vexa::pdf
