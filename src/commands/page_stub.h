#pragma once

#include "commands/render_options.h"
#include "pdf/reader/document_model.h"

namespace vexa::commands {

// In points, after a quarter turn if the page has one. Pages are counted from 1.
pdf::PageSize displayed_page_size(const pdf::DocumentModel& model, std::uint64_t page);

// What a page of a page-text document comes out as: an image header of the right size, then one line that
// describes it, and no pixels. Fails for formats other than PNG and PNM.
Result<Bytes> page_text_stub(const pdf::DocumentModel& model, std::uint64_t page,
                             const RenderOptions& options);

}  // namespace vexa::commands
