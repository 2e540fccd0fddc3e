/*
 * Assembles a PDF page by page from pictures and their recognised words. Each page is created at
 * its picture's physical size, filled with the picture if wanted, given its text layer and
 * compressed before the next one begins. The remaining byte allowance carries over from page to
 * page, and finish applies its own limit to the written file.
 */
#include "ocr/text_layer/text_only_pdf.h"

#include "ocr/text_layer/page_image.h"
#include "pdf/edit/classic_file.h"
#include "pdf/edit/compress_streams.h"
#include "pdf/edit/write_document.h"

namespace vexa::ocr {

Status TextOnlyPdf::add_page(const ImageView& image, std::string_view text, const WordLayout& layout) {
  // A picture 1240 pixels wide at 150 dpi gives a page 595.2 points wide. The words are placed by
  // layout.height, so the layout must belong to this same picture.
  const Rect box{0, 0, image.size.width * points_per_inch / layout.dpi,
                 image.size.height * points_per_inch / layout.dpi};
  const pdf::ObjectId page = file_.add_page(box);
  // The picture has to come first: it overwrites the page's contents and resources, while the text
  // layer adds to them.
  if (shows_images_) TRY(replace_page_with_image(file_.document(), page, image, box));
  TRY(add_text_layer(page, box, text, layout));
  return compress_from(page);
}

Result<Bytes> TextOnlyPdf::finish(std::uint64_t max_bytes) && {
  return write_document(std::move(file_).finish(), max_bytes, stop_);
}

Status TextOnlyPdf::add_text_layer(pdf::ObjectId page, const Rect& box, std::string_view text,
                                   const WordLayout& layout) {
  const std::string font_name = "OCR";
  pdf::EditableDocument& document = file_.document();
  // Each page has a font of its own characters. The program is the same, and is held once.
  if (!font_program_) font_program_ = add_text_layer_font_program(document);
  const TextLayerFont font = TRY(build_text_layer_font(document, text, font_program_));
  std::vector<pdf::ObjectId> contents = TRY(document.page_content_ids(page));
  // The new page is not rotated, so the placement needs no more than the box.
  contents.push_back(
      document.add_stream({}, TRY(write_page_text_layer(font.characters, font_name, layout, {box}))));

  pdf::Dictionary resources =
      TRY(document.resolve_dictionary(*TRY(document.inherited_page_attribute(page, "Resources"))));
  dictionary_set(resources, "Font", pdf::Dictionary{{font_name, font.font_id}});
  pdf::Dictionary& entries = *TRY(document.edit_dictionary(page));
  dictionary_set(entries, "Resources", std::move(resources));
  dictionary_set(entries, "Contents", pdf::Array(contents.begin(), contents.end()));
  return {};
}

// Page by page, so that only one page's samples are ever held.
Status TextOnlyPdf::compress_from(pdf::ObjectId first) {
  const auto& objects = file_.document().objects();
  // The walk starts at the page's id to take in the objects added after it, without going through
  // earlier pages again.
  for (auto entry = objects.find(first); entry != objects.end(); ++entry) {
    TRY(compress_stream(file_.document(), entry->first, stop_));
    TRY(stop_());
    // Measured after compression, so the allowance counts stored bytes. Comparing before
    // subtracting keeps the unsigned remainder from wrapping.
    const std::size_t length = entry->second.stream ? entry->second.stream->size() : 0;
    if (length > remaining_) return fail(pdf::pdf_output_exceeded);
    remaining_ -= length;
  }
  return {};
}

}  // namespace vexa::ocr
