// The content of a page (ISO 32000-1, 7.8.2).
#pragma once

#include <span>
#include <vector>

#include "pdf/reader/document.h"

namespace vexa::pdf {

// The decoded streams with a line feed between each two, so that no token runs across a seam. A reference to
// null contributes nothing, but a lost object fails.
Result<StreamData> concat_content_streams(PdfDocument& document, std::span<const ObjectId> ids);

// The streams that a page dictionary's /Contents names; none when it is absent or null.
Result<std::vector<ObjectId>> page_content_ids(PdfDocument& document, const PdfObject& page);

// Both of the above.
Result<StreamData> load_page_content(PdfDocument& document, const PdfObject& page);

}  // namespace vexa::pdf
