/*
 * Runs a whole OCR job: loads and checks the input, recognises the chosen pages one after another,
 * adds their text as layers if a PDF is wanted, and produces the output. An image is first turned
 * into a PDF, after which both kinds of input take the same path through process_pdf. One loaded
 * document is handed through the steps and given up to the last of them. The rasteriser reads from
 * a separate file: the input itself or, for a redo, a copy without text.
 */
#include "ocr/searchable/searchable_pdf.h"

#include "base/large_buffer.h"

#include "ocr/searchable/image_input.h"
#include "ocr/searchable/output_assembly.h"
#include "ocr/searchable/page_recognizer.h"
#include "ocr/searchable/page_text.h"
#include "ocr/searchable/redo/strip_text.h"
#include "ocr/searchable/sidecar.h"
#include "pdf/edit/load_document.h"
#include "pdf/reader/document.h"

namespace vexa::ocr {
namespace {

using pdf::EditableDocument;

Result<EditableDocument> load_input(ByteView file, const PdfJob& job) {
  TRY(job.check_deadline());
  Result<EditableDocument> document = pdf::load_editable_document(file, job.edit_limits());
  if (!document) {
    // When time ran out during the load, this check reports that instead of an invalid PDF.
    TRY(job.check_deadline());
    if (document.error().message == pdf::encrypted_pdf_refused)
      return fail("Encrypted PDFs must be decrypted before OCR");
    return fail("Invalid PDF: {}", document.error().message);
  }
  if (document->pages.empty() || document->pages.size() > job.options.max_pages)
    return fail("PDF page limit exceeded or document has no pages");
  const std::size_t page_count = document->pages.size();
  if (!job.selects_any(page_count)) {
    return fail("PDF page range selects none of the document's {} page{}", page_count,
                page_count == 1 ? "" : "s");
  }
  return document;
}

// Removes the old invisible text of the selected pages. Returns a file in which they show no text at all.
Result<Bytes> prepare_for_redo(EditableDocument& document, const PdfJob& job) {
  std::vector<pdf::ObjectId> selected;
  for (std::uint32_t number = 1; number <= document.pages.size(); ++number) {
    if (job.selects(number)) selected.push_back(document.pages[number - 1]);
  }
  // Only invisible text leaves the document itself. The call below takes the document by value, so
  // removing all text there affects just the file to be rendered, and the visible text stays in
  // the document.
  TRY(strip_text(document, selected, StrippedText::invisible, job.edit_limits()));
  return make_text_free_render_copy(document, selected, job.edit_limits());
}

// Fails for a page with text unless the options say what becomes of it.
Result<bool> needs_recognition(const EditableDocument& document, std::uint32_t number, const PdfJob& job) {
  TRY(job.check_deadline());
  if (!job.selects(number)) return false;
  // The page is inspected even under force_ocr or redo_ocr, so one that cannot be inspected fails
  // there too.
  const Result<bool> has_text = page_has_text(document, document.pages[number - 1], job.edit_limits());
  if (!has_text) {
    TRY(job.check_deadline());
    return fail("Cannot inspect PDF text: {}", has_text.error().message);
  }
  // force_ocr and redo_ocr win over skip_text if they are set together.
  if (!*has_text || job.options.force_ocr || job.options.redo_ocr) return true;
  if (job.options.skip_text) return false;
  return fail("Page {} already contains text; use --skip-text, --force-ocr or --redo-ocr", number);
}

struct RecognizedPages {
  std::string text;
  std::vector<OcrPageRecord> records;
};

Result<RecognizedPages> recognize_pages(const std::shared_ptr<const Bytes>& file, EditableDocument& document,
                                        const PdfJob& job, const PixelFit& image_fit) {
  std::shared_ptr<const Bytes> render_input = file;
  // This must come before the loop, so that needs_recognition and the recogniser get the document
  // without its old invisible text.
  if (job.options.redo_ocr)
    render_input = std::make_shared<const Bytes>(TRY(prepare_for_redo(document, job)));
  PageRecognizer recognizer(document, TRY(PageRasteriser::open(std::move(render_input), job)), job,
                            image_fit);
  Sidecar sidecar(job.request.limits.max_output_bytes);
  RecognizedPages pages;
  for (std::uint32_t number = 1; number <= document.pages.size(); ++number) {
    if (!TRY(needs_recognition(document, number, job))) continue;
    PageReading reading = TRY(recognizer.recognize_page(number));
    // The size of the TSV has to be read here, because the next line moves the record away.
    TRY(sidecar.add_page(number, reading.text, reading.record.layout.tsv.size()));
    pages.records.push_back(std::move(reading.record));
    // The pictures of a page are freed amid what stays, and the next page's would not fit in their place.
    return_freed_memory();
  }
  // The sidecar is told the number of all pages, not only of those recognised.
  pages.text = TRY(std::move(sidecar).finish(document.pages.size()));
  return pages;
}

// `image_fit` is that of an image made into `file`, and fits nothing for a PDF input.
Result<RecognizePdfResult> process_pdf(const std::shared_ptr<const Bytes>& file, const PdfJob& job,
                                       const PixelFit& image_fit = {}) {
  EditableDocument document = TRY(load_input(*file, job));
  RecognizedPages pages = TRY(recognize_pages(file, document, job, image_fit));
  // Without a PDF to write, a text layer would only bring its own ways to fail.
  if (job.writes_pdf()) TRY(add_text_layers(document, pages.records, pages.text, job.edit_limits()));
  TRY(job.check_deadline());
  // Text and PDF share one limit: with 1000 bytes allowed and 300 of text, 700 are left for the
  // PDF. The sidecar was given the same limit, and the text must keep to it, or this unsigned
  // difference would wrap.
  const std::uint64_t room = job.request.limits.max_output_bytes - pages.text.size();
  // Taken now, since the document is moved into the output step below.
  const auto page_count = static_cast<std::uint32_t>(document.pages.size());
  std::vector<pdf::ObjectId> replaced_pages;
  if (job.replaces_pages()) {
    // A page that was passed over has no record and so is not listed as replaced.
    for (const OcrPageRecord& record : pages.records) replaced_pages.push_back(record.page);
  }
  Bytes output = TRY(finish_output_document(std::move(document), job, replaced_pages, room));
  return RecognizePdfResult{std::move(output), std::move(pages.text), page_count};
}

}  // namespace

Result<RecognizePdfResult> make_searchable_pdf(const std::shared_ptr<const Bytes>& input,
                                               const EngineRequest& request, const PdfOptions& options) {
  const PdfJob job = TRY(begin_pdf_job(input->size(), request, options));
  if (!is_image_input(*input)) return process_pdf(input, job);
  // From here on the PDF made from the image takes the place of the input, and its fit goes along
  // to the recogniser.
  ImageDocument image = TRY(image_to_pdf(*input, job));
  return process_pdf(std::make_shared<const Bytes>(std::move(image.file)), job, image.fit);
}

}  // namespace vexa::ocr
