/*
 * Checks a request and its PDF options once, and then answers from them what the later steps may
 * do: which pages to take, whether to replace them, which part of PDF/A to claim, and how many
 * bytes and how much time to use. begin_pdf_job makes the job and starts the deadline that the
 * other methods measure against.
 */
#include "ocr/searchable/pdf_job.h"

#include "base/text.h"

namespace vexa::ocr {
namespace {

Status check_option_values(const PdfOptions& options) {
  if (options.max_pages == 0) return fail("PDF page limit must be positive");
  TRY(validate_optimization_options(options));
  if (options.oversample > max_pdf_dpi || !has_valid_image_dpi(options))
    return fail("Invalid PDF OCR resolution or optimization level");
  if (has_several_text_modes(options)) return fail("Choose only one existing-text mode");
  if (redoes_ocr_on_altered_pages(options))
    return fail("Redo OCR cannot be combined with deskew, final cleaning or background removal");
  return validate_rotate_pages_threshold(options);
}

}  // namespace

bool PdfJob::selects(std::uint32_t page) const {
  const auto holds_page = [page](const PageRange& range) {
    return range.first <= page && page <= range.last;
  };
  return page_ranges.empty() || std::ranges::any_of(page_ranges, holds_page);
}

// Only the start of a range matters: of 6 pages, the range 5 to 9 still selects two, while 7 to 9
// selects none.
bool PdfJob::selects_any(std::uint64_t page_count) const {
  return page_ranges.empty() || std::ranges::any_of(page_ranges, [page_count](const PageRange& range) {
           return range.first <= page_count;
         });
}

bool PdfJob::replaces_pages() const {
  return options.force_ocr || options.deskew || options.clean_final || options.remove_background;
}

std::optional<PdfaPart> PdfJob::pdfa_part() const {
  if (options.output_type == "pdfa-1") return PdfaPart::one;
  if (is_one_of(options.output_type, {"pdfa-2", "pdfa", "auto"})) return PdfaPart::two;
  if (options.output_type == "pdfa-3") return PdfaPart::three;
  // Any other type ends here, "none" included, so an empty result does not mean that a PDF is
  // written.
  return std::nullopt;
}

std::uint64_t PdfJob::working_bytes() const {
  return std::max(request.limits.max_input_bytes, saturating_mul(request.limits.max_pixels, 4));
}

Status PdfJob::check_deadline() const {
  TRY(deadline.check_cancel_and_deadline());
  return {};
}

Result<EngineRequest> PdfJob::page_request(std::uint32_t dpi) const {
  EngineRequest page = request;
  page.dpi = dpi;
  // A raster can take more bytes than the PDF it was drawn from, so the caller's input limit is
  // widened for it.
  page.limits.max_input_bytes = working_bytes();
  page.limits.timeout_ms = TRY(deadline.check_cancel_and_deadline());
  return page;
}

Result<PdfJob> begin_pdf_job(std::uint64_t input_size, const EngineRequest& request,
                             const PdfOptions& options) {
  TRY(validate_ocr_request(request));
  // The job keeps references to `request` and `options`, so both must outlive it.
  PdfJob job{request, options, request.start_deadline()};
  if (input_size > request.limits.max_input_bytes) return fail("PDF input byte limit exceeded");
  TRY(check_option_values(options));
  if (options.pages) job.page_ranges = TRY(parse_page_ranges(*options.pages));
  if (!is_pdf_output_type(options.output_type)) return fail("Invalid PDF output type");
  return job;
}

}  // namespace vexa::ocr
