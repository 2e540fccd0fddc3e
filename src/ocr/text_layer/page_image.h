// Pages that show nothing but one picture.
#pragma once

#include "ocr/image/image.h"
#include "pdf/edit/editable_document.h"

namespace vexa::ocr {

// An unfiltered DeviceRGB image XObject. Transparency is flattened onto white.
pdf::ObjectId add_rgb_image(pdf::EditableDocument& document, Image image);

// Resources that hold one XObject.
pdf::Dictionary xobject_resources(std::string_view name, pdf::ObjectId xobject);

struct ReplacedPage {
  Rect media_box;
  pdf::ObjectId image;
};

// Makes `raster`, the upright picture of `media_box`, all that the page shows. The page loses its rotation,
// annotations, actions and transparency group; what its CropBox hid stays hidden.
Result<ReplacedPage> replace_page_with_image(pdf::EditableDocument& document, pdf::ObjectId page,
                                             const ImageView& raster, const Rect& media_box);

}  // namespace vexa::ocr
