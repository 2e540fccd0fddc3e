/*
 * Replaces what a page shows with one picture, and turns the page's boxes so that it needs no
 * rotation. The old rotation and CropBox are read first, since they decide the new boxes and are
 * then overwritten. The picture and a short content stream that draws it are added as new objects,
 * and the page's entries are pointed at them.
 */
#include "ocr/text_layer/page_image.h"

#include "base/number_text.h"
#include "ocr/text_layer/page_placement.h"
#include "pdf/edit/object_type.h"

namespace vexa::ocr {
namespace {

using pdf::PdfObject;

// The media box, unless the page has a CropBox that leaves a part of it.
Result<Rect> visible_box(const pdf::EditableDocument& document, pdf::ObjectId page, const Rect& media_box) {
  const pdf::Array* const entry = TRY(document.inherited_page_attribute(page, "CropBox"))->as_array();
  // A malformed CropBox is treated as absent, here and for a side that is not a number, so it does
  // not fail the page.
  if (entry == nullptr || entry->size() != 4) return media_box;
  std::array<double, 4> sides{};
  for (std::size_t i = 0; i < sides.size(); ++i) {
    const Result<float> side = pdf::object_as_number(document.resolve_or_null((*entry)[i]));
    if (!side) return media_box;
    sides[i] = *side;
  }
  // Corners may be given in either order, so they are sorted before the intersection. A CropBox
  // that lies wholly outside the media box leaves no area, and the media box is used.
  const Rect visible = intersect(Rect{sides[0], sides[1], sides[2], sides[3]}.normalized(), media_box);
  return visible.width() > 0 && visible.height() > 0 ? visible : media_box;
}

// Where a part of the page lies once the page has been turned upright about its lower left corner.
Rect turned_upright(const Rect& part, const PagePlacement& placement) {
  // With rotation 90, a box from 0 0 to 600 800 becomes 0 0 to 800 600, and its left strip, x from
  // 0 to 100, becomes the top one, y from 500 to 600. The translation puts back the corner that
  // the inverse moved to the origin.
  const Matrix to_picture = placement.picture_to_page().inverse().value_or(Matrix());
  return part.transformed(concat_matrix(to_picture, Matrix::translation(placement.box.x0, placement.box.y0)));
}

}  // namespace

pdf::ObjectId add_rgb_image(pdf::EditableDocument& document, Image image) {
  pdf::Dictionary dictionary = {{"Type", PdfObject::name("XObject")},
                                {"Subtype", PdfObject::name("Image")},
                                {"Width", PdfObject::integer(image.size.width)},
                                {"Height", PdfObject::integer(image.size.height)},
                                {"ColorSpace", PdfObject::name("DeviceRGB")},
                                {"BitsPerComponent", PdfObject::integer(8)}};
  return document.add_stream(
      std::move(dictionary),
      convert_image(flatten_alpha_on_white(std::move(image)), PixelLayout::rgb).pixels);
}

pdf::Dictionary xobject_resources(std::string_view name, pdf::ObjectId xobject) {
  return {{"XObject", pdf::Dictionary{{std::string(name), xobject}}}};
}

Result<ReplacedPage> replace_page_with_image(pdf::EditableDocument& document, pdf::ObjectId page,
                                             const ImageView& raster, const Rect& media_box) {
  const PagePlacement placement{media_box, TRY(page_rotation(document, page))};
  const Rect box = turned_upright(media_box, placement);
  const Rect crop_box = turned_upright(TRY(visible_box(document, page, media_box)), placement);

  const pdf::ObjectId image = add_rgb_image(document, Image::copy_of(raster));
  // An image XObject fills the unit square, so cm scales it to the box and moves it to the box's
  // corner.
  const pdf::ObjectId content = document.add_stream(
      {}, to_bytes(fmt::format("q {} 0 0 {} {} {} cm /OCRPage Do Q\n", number_text(box.width()),
                               number_text(box.height()), number_text(box.x0), number_text(box.y0))));

  pdf::Dictionary& entries = *TRY(document.edit_dictionary(page));
  dictionary_set(entries, "MediaBox", pdf::rectangle_object(box));
  dictionary_set(entries, "CropBox", pdf::rectangle_object(crop_box));
  // Set rather than removed, because without an entry of its own the page would inherit an
  // ancestor's rotation and turn the upright picture again.
  dictionary_set(entries, "Rotate", PdfObject::integer(0));
  dictionary_remove(entries, "Annots");
  dictionary_remove(entries, "AA");
  dictionary_remove(entries, "Group");  // The raster is already blended, and PDF/A-1 would refuse the page.
  dictionary_set(entries, "Resources", xobject_resources("OCRPage", image));
  dictionary_set(entries, "Contents", content);
  return ReplacedPage{box, image};
}

}  // namespace vexa::ocr
