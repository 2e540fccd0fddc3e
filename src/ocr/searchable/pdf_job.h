// What one searchable-PDF call has been asked to do, checked.
#pragma once

#include "ocr/request/engine_request.h"
#include "ocr/request/pdf_options.h"
#include "ocr/searchable/pdfa/pdfa_part.h"
#include "pdf/edit/edit_limits.h"

namespace vexa::ocr {

struct PdfJob {
  const EngineRequest& request;
  const PdfOptions& options;
  Deadline deadline;
  std::vector<PageRange> page_ranges;  // Empty when every page is selected.

  // Pages are numbered from 1.
  bool selects(std::uint32_t page) const;

  // Whether any of the pages from 1 to `page_count` is selected.
  bool selects_any(std::uint64_t page_count) const;

  // Whether a recognised page shows its raster from then on.
  bool replaces_pages() const;

  bool writes_pdf() const { return options.output_type != "none"; }

  // Nothing for plain PDF.
  std::optional<PdfaPart> pdfa_part() const;

  // Bounds whatever is made on the way: enough for the input, and for the largest page with an alpha channel.
  std::uint64_t working_bytes() const;

  pdf::EditLimits edit_limits() const { return {working_bytes(), deadline.stop_test()}; }

  Status check_deadline() const;

  // For an engine call on a page raster, with the time that is left now.
  Result<EngineRequest> page_request(std::uint32_t dpi) const;
};

// Checks all that can be checked without reading the input, and starts the clock.
Result<PdfJob> begin_pdf_job(std::uint64_t input_size, const EngineRequest& request,
                             const PdfOptions& options);

}  // namespace vexa::ocr
