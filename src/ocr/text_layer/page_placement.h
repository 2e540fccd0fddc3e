// How the upright picture of a page lies in the page's own coordinates.
#pragma once

#include "base/geometry.h"
#include "base/units.h"
#include "pdf/edit/editable_document.h"

namespace vexa::ocr {

struct PagePlacement {
  Rect box;          // The part of the page that the picture shows.
  int rotation = 0;  // The page's /Rotate. Anything but 90, 180 and 270 counts as 0.

  // From points measured from the lower left corner of the picture, to the page.
  Matrix picture_to_page() const;
};

// The page's /Rotate as the renderer reads it, from 0 to 359: a value that is no number gives way to an
// ancestor's, and 0 stands for none.
Result<int> page_rotation(const pdf::EditableDocument& document, pdf::ObjectId page);

}  // namespace vexa::ocr
