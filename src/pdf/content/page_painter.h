#pragma once

#include "base/result.h"
#include "pdf/content/paint_op.h"
#include "pdf/fonts/font_cache.h"

namespace vexa::pdf {

struct PageContent {
  const PdfObject& page;                 // The page's dictionary, for its /Contents and /Annots.
  const PdfObject* resources = nullptr;  // The page's own or inherited /Resources, unresolved.
  bool with_annotations = true;
};

// Paints a page's content, between a q and a Q, and then its annotations, under the identity transform. The
// document's stop test is polled as it goes.
Status paint_page(PdfDocument& document, FontCache& fonts, const PageContent& content, PaintDevice& device);

}  // namespace vexa::pdf
