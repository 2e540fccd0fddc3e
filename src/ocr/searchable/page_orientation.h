// Turning pages that are upside down or on their side.
#pragma once

#include "base/stop_test.h"
#include "ocr/image/image.h"
#include "ocr/request/engine_request.h"
#include "pdf/edit/editable_document.h"

namespace vexa::ocr {

// The clockwise turn that makes a page upright: 0, 90, 180 or 270. It is 0 unless the built-in orientation
// model is at least `threshold` confident.
Result<int> detect_page_orientation(const ImageView& raster, EngineRequest request, float threshold);

// Clockwise, by 0, 90, 180 or 270 degrees.
Result<Image> rotate_page_image(const ImageView& raster, int degrees, const StopTest& stop = {});

// Adds to the rotation that the page has or inherits.
Status turn_page(pdf::EditableDocument& document, pdf::ObjectId page, int degrees);

}  // namespace vexa::ocr
