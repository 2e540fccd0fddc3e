/*
 * Collects the selected outputs page by page and charges what is appended to them against one
 * budget. Page 0 must come first, as it brings the document heads. Text outputs grow at once,
 * while PDF pages and processed images gather in pdf_ and processed_images_ until finish_outputs
 * writes them into their entries, between adding the tails and ordering the artifacts.
 */
#include "ocr/recognition/output_set.h"

#include <algorithm>

#include "ocr/image/gray_tiff_writer.h"
#include "ocr/recognition/document_frame.h"

namespace vexa::ocr {

OutputSet::OutputSet(const OutputSelection& selection, std::uint64_t max_output_bytes, StopTest stop)
    : remaining_(max_output_bytes), stop_(std::move(stop)) {
  for (const OutputDescription& output : selection.outputs) {
    outputs_.push_back({output.format, {output.name}});
    if (output.format == OutputFormat::pdf) pdf_.emplace(!selection.textonly_pdf, max_output_bytes, stop_);
  }
}

Status OutputSet::add_page(const RecognizedPage& page, Engine& engine) {
  for (Output& output : outputs_) {
    if (page.index == 0) TRY(append_output(output, document_head(output.format)));
    TRY(add_page_to(output, page, engine));
  }
  return {};
}

Status OutputSet::add_page_to(Output& output, const RecognizedPage& page, Engine& engine) {
  switch (output.format) {
    case OutputFormat::txt:
      TRY(append_output(output, page.separator()));
      return append_output(output, page.text);
    case OutputFormat::hocr: return append_output(output, page.hocr);
    case OutputFormat::tsv: return append_output(output, page.tsv);
    case OutputFormat::pdf: return add_pdf_page(page, engine);
    case OutputFormat::processed_image:
      // Held images are not charged; only the TIFF made from them at the end is.
      processed_images_.push_back(TRY(engine.thresholded_image()));
      return {};
    case OutputFormat::page_xml:
      TRY(append_output(output, TRY(engine.render(output.format, page.index))));
      // Each page closes its own element, since the document's tail closes only PcGts.
      return append_output(output, "</Page>\n");
    default: return append_output(output, TRY(engine.render(output.format, page.index)));
  }
}

Status OutputSet::add_pdf_page(const RecognizedPage& page, const Engine& engine) {
  // A resolution of zero or less becomes 1.
  const double dpi = std::max(engine.source_resolution(), 1);
  return pdf_->add_page(page.image, page.text, {page.tsv, page.image.size.height, dpi});
}

Status OutputSet::finish_pdf() {
  const Bytes file = TRY(std::move(*pdf_).finish(remaining_));
  // pdf_ is set only when a PDF entry exists, so the search finds one.
  return append_output(*std::ranges::find(outputs_, OutputFormat::pdf, &Output::format), as_text(file));
}

Result<std::vector<NamedOutput>> OutputSet::finish_outputs(std::uint64_t used) && {
  // Charged first, so the caller's texts reduce what is left for the tails, the PDF and the TIFF.
  TRY(charge(used));
  for (Output& output : outputs_) TRY(append_output(output, document_tail(output.format)));
  if (pdf_) TRY(finish_pdf());
  if (!processed_images_.empty()) {
    const Bytes tiff = TRY(encode_gray_tiff(processed_images_, stop_));
    // Relies on the processed image being the last selected output.
    TRY(append_output(outputs_.back(), as_text(tiff)));
  }
  order_artifacts();
  std::vector<NamedOutput> artifacts;
  artifacts.reserve(outputs_.size());
  for (Output& output : outputs_) artifacts.push_back(std::move(output.file));
  return artifacts;
}

Status OutputSet::charge(std::uint64_t bytes) {
  // Compared before subtracting, so the unsigned remainder cannot wrap.
  if (bytes > remaining_) return fail(output_limit_exceeded);
  remaining_ -= bytes;
  return {};
}

Status OutputSet::append_output(Output& output, std::string_view bytes) {
  TRY(charge(bytes.size()));
  append(output.file.bytes, bytes);
  return {};
}

// The first document that is not plain text, then plain text, then the rest backwards. The processed image
// stays last.
void OutputSet::order_artifacts() {
  const auto first = outputs_.begin();
  const auto end = outputs_.end() - (outputs_.back().format == OutputFormat::processed_image ? 1 : 0);
  if (first->format == OutputFormat::txt) std::rotate(first, first + 1, end);
  // For example, txt, hocr, tsv, pdf is rotated to hocr, tsv, pdf, txt and then becomes hocr, txt,
  // pdf, tsv. At least one output must precede the processed image, or `first + 1` would pass
  // `end`.
  std::reverse(first + 1, end);
}

}  // namespace vexa::ocr
