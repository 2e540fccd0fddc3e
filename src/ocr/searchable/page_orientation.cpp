#include "ocr/searchable/page_orientation.h"

#include "ocr/engine/prepared_engine.h"
#include "ocr/request/builtin_models.h"
#include "ocr/text_layer/page_placement.h"

namespace vexa::ocr {

Result<int> detect_page_orientation(const ImageView& raster, EngineRequest request, float threshold) {
  request.language = orientation_language;
  request.model = builtin_orientation_model();
  request.sublanguages.clear();
  const std::optional<PageOrientation> found = TRY(detect_orientation(raster, request));
  return found && found->confidence >= threshold ? reduce_degrees(-found->degrees) : 0;
}

Result<Image> rotate_page_image(const ImageView& raster, int degrees, const StopTest& stop) {
  const std::size_t width = raster.size.width;
  const std::size_t height = raster.size.height;
  const auto turned_index = [&](std::size_t x, std::size_t y) {
    switch (degrees) {
      case 90: return x * height + (height - 1 - y);
      case 180: return (height - 1 - y) * width + (width - 1 - x);
      case 270: return (width - 1 - x) * height + y;
      default: return y * width + x;
    }
  };

  Image turned = Image::blank(raster.size, raster.layout);
  if (degrees == 90 || degrees == 270) std::swap(turned.size.width, turned.size.height);
  const std::size_t step = bytes_per_pixel(raster.layout);
  StopPacer pacer(stop);
  for (std::size_t y = 0; y < height; ++y) {
    TRY(pacer.advance(width));
    const ByteView row = raster.row(y);
    for (std::size_t x = 0; x < width; ++x)
      std::copy_n(&row[x * step], step, &turned.pixels[turned_index(x, y) * step]);
  }
  return turned;
}

Status turn_page(pdf::EditableDocument& document, pdf::ObjectId page, int degrees) {
  const int rotation = reduce_degrees(TRY(page_rotation(document, page)) + degrees);
  dictionary_set(*TRY(document.edit_dictionary(page)), "Rotate", pdf::PdfObject::integer(rotation));
  return {};
}

}  // namespace vexa::ocr
