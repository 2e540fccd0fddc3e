// A PDF file or a content stream, through all that recognizePdf does to a document but recognition.

#include "harness.h"
#include "ocr/searchable/leftovers.h"
#include "ocr/searchable/optimize/optimize_images.h"
#include "ocr/searchable/page_geometry.h"
#include "ocr/searchable/page_text.h"
#include "ocr/searchable/pdfa/pdfa_metadata.h"
#include "ocr/searchable/redo/strip_text.h"
#include "page.h"
#include "pdf/edit/load_document.h"
#include "pdf/edit/write_document.h"

namespace vexa::fuzz {

// Loads the input as an editable PDF, inspects its first page, then applies a chain of edits to
// one document and writes it out. Failures of the single steps are ignored, so later steps also
// meet a document that an earlier one gave up on. The input's length picks the settings, which
// keeps the choice repeatable without taking bytes from the file.
void fuzz_one(ByteView input, const StopTest& stop) {
  const Bytes file = as_pdf_file(input);
  const pdf::EditLimits limits{byte_limit, stop};
  auto loaded = pdf::load_editable_document(file, limits);
  if (!loaded || loaded->pages.empty()) return;
  pdf::EditableDocument& document = *loaded;
  const pdf::ObjectId page = document.pages.front();
  ignore(ocr::page_has_text(document, page, limits));
  ignore(ocr::page_media_box(document, page));
  ignore(ocr::estimate_page_dpi(document, page, limits));

  ignore(ocr::strip_text(document, {&page, 1}, ocr::StrippedText::invisible, limits));
  ignore(ocr::make_text_free_render_copy(document, {&page, 1}, limits));
  ignore(ocr::drop_fields_without_widgets(document, stop));
  ignore(ocr::drop_structure_of_pages(document, {&page, 1}, stop));
  ignore(ocr::drop_uninherited_resources(document, stop));
  ocr::PdfOptions options;
  options.optimize = 1 + input.size() % 3;
  ignore(ocr::optimize_images(document, options, byte_limit / 64, stop));
  // Dividing by 3 first makes this choice vary separately from the optimization level: a length of
  // 7 gives level 2 and part 3.
  ignore(ocr::write_pdfa_metadata(document, static_cast<ocr::PdfaPart>(1 + input.size() / 3 % 3), limits));
  ignore(pdf::write_document(document, byte_limit, stop));
}

}  // namespace vexa::fuzz
