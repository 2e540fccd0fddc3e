// What decides where a page's content lies on its picture (ISO 32000-1, 7.7.3.3).
#pragma once

#include "base/geometry.h"
#include "pdf/reader/page_tree.h"

namespace vexa::pdf {

// Clockwise.
enum class PageRotation { none, quarter, half, three_quarters };

struct PageAttributes {
  Rect media_box;  // Normalised.
  Rect crop_box;   // Normalised, and clamped into the media box.
  PageRotation rotation = PageRotation::none;
  double user_unit = 1;

  bool is_sideways() const {
    return rotation == PageRotation::quarter || rotation == PageRotation::three_quarters;
  }
};

// `page` is the dictionary of the page at `index`. A value that is malformed gives way to that of an
// ancestor, and at last to an upright US Letter page.
PageAttributes read_page_attributes(PdfDocument& document, const PageCollection& pages, std::size_t index,
                                    const PdfObject& page);

// Turns page space by the rotation, with y pointing down, so that the corner of `box` that is then at the top
// left comes to the origin; and scales the result.
Matrix page_transform(const Rect& box, PageRotation rotation, double scale_x, double scale_y);

}  // namespace vexa::pdf
