// The TIFF and PNG predictors (ISO 32000-1, 7.4.4.4).
#pragma once

#include "pdf/reader/document.h"
#include "pdf/reader/filters/decode_buffer.h"

namespace vexa::pdf {

// The number under a key of a filter's parameters, or `otherwise` when there is none.
Result<double> read_decode_param(PdfDocument& document, const PdfObject& parameters, std::string_view key,
                                 double otherwise);

// Undoes in place the predictor that the parameters name, if any. A partial last row is dropped.
Status undo_predictor(PdfDocument& document, const PdfObject& parameters, DecodeBuffer& data);

}  // namespace vexa::pdf
