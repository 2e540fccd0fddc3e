/*
 * Finds the turn that sets a page upright, and applies a turn either to its picture or to the
 * page's Rotate entry.
 */
#include "ocr/searchable/page_orientation.h"

#include "ocr/engine/prepared_engine.h"
#include "ocr/image/image_orientation.h"
#include "ocr/request/builtin_models.h"
#include "ocr/text_layer/page_placement.h"

namespace vexa::ocr {

Result<int> detect_page_orientation(const ImageView& raster, EngineRequest request, float threshold) {
  // The caller's language and model give way to the built-in orientation model; the other settings
  // of the request stay.
  request.language = orientation_language;
  request.model = builtin_orientation_model();
  request.sublanguages.clear();
  const std::optional<PageOrientation> found = TRY(detect_orientation(raster, request));
  // The detected angle is negated to undo it: a page found at 90 degrees needs a turn of 270.
  return found && found->confidence >= threshold ? reduce_degrees(-found->degrees) : 0;
}

Result<Image> rotate_page_image(const ImageView& raster, int degrees, const StopTest& stop) {
  using enum ImageOrientation;
  return orient_image(raster,
                      degrees == 90    ? right_top
                      : degrees == 180 ? bottom_right
                      : degrees == 270 ? left_bottom
                                       : top_left,
                      stop);
}

Status turn_page(pdf::EditableDocument& document, pdf::ObjectId page, int degrees) {
  // Added to the rotation in force, and wrapped: 270 and 180 make 90.
  const int rotation = reduce_degrees(TRY(page_rotation(document, page)) + degrees);
  dictionary_set(*TRY(document.edit_dictionary(page)), "Rotate", pdf::PdfObject::integer(rotation));
  return {};
}

}  // namespace vexa::ocr
