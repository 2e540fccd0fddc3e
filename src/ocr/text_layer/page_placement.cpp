/*
 * Provides the page's rotation and the matrix from its upright picture to its own coordinates.
 */
#include "ocr/text_layer/page_placement.h"

#include "base/arithmetic.h"

namespace vexa::ocr {

Matrix PagePlacement::picture_to_page() const {
  switch (rotation) {
    // For a box from 0 0 to 600 800, the picture's lower left corner lands on 600 0, the page's
    // lower right.
    case 90: return {0, 1, -1, 0, box.x1, box.y0};
    case 180: return {-1, 0, 0, -1, box.x1, box.y1};
    case 270: return {0, -1, 1, 0, box.x0, box.y1};
    default: return Matrix::translation(box.x0, box.y0);
  }
}

Result<int> page_rotation(const pdf::EditableDocument& document, pdf::ObjectId page) {
  const auto is_number = [](const pdf::PdfObject& value) { return value.as_f64().has_value(); };
  const double degrees =
      TRY(document.inherited_page_attribute(page, "Rotate", is_number))->as_f64().value_or(0);
  // Brings 450 to 90 and -90 to 270.
  return reduce_degrees(saturating_cast<std::int32_t>(degrees));
}

}  // namespace vexa::ocr
