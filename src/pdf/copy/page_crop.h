// Shows only a part of a copied page, in the middle of a page of the same size and shrunk if it is larger.
#pragma once

#include <map>

#include "pdf/copy/crop_area.h"
#include "pdf/copy/output_objects.h"
#include "pdf/copy/page_attributes.h"

namespace vexa::pdf {

struct CropPlacement {
  Rect shown;     // In the space of the source page.
  Matrix matrix;  // From there to the space of the copy.
};

// Wraps the content of a page that is about to be copied in two new streams, which move and clip it.
Result<CropPlacement> apply_crop_area(PdfDocument& document, OutputObjects& output, FlatPage& page,
                                      const CropArea& area);

// Makes what is placed in the default space of finished pages, given by their output numbers, follow the
// content: their patterns and their annotations. An annotation that lies wholly outside the area is hidden,
// and one that several pages share follows the first.
Status follow_cropped_content(OutputObjects& output, const std::map<std::uint64_t, CropPlacement>& pages);

}  // namespace vexa::pdf
