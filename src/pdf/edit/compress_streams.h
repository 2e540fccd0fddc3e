#pragma once

#include "base/stop_test.h"
#include "pdf/edit/editable_document.h"

namespace vexa::pdf {

// Deflates a stream that has no /Filter, if that saves more than naming the filter costs, and records its
// `unfiltered_length`. Any other object is left as it is. `stop` is polled while the data is compressed.
Status compress_stream(EditableDocument& document, ObjectId id, const StopTest& stop);

// The same for every object of the document but XMP packets, which PDF/A-1 wants readable as they stand.
Status compress_unfiltered_streams(EditableDocument& document, const StopTest& stop);

}  // namespace vexa::pdf
