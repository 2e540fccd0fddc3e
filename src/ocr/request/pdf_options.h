// The options and the result of `recognizePdf`, and the checks that the pipeline shares with the command
// line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ocr/request/ocr_request.h"

namespace vexa::ocr {

// Bounds `oversample` and `image_dpi`.
inline constexpr std::uint32_t max_pdf_dpi = 5000;

// As the caller gave them, with defaults; nothing has been range-checked.
struct PdfOptions {
  bool skip_text = false;
  bool force_ocr = false;
  bool deskew = false;
  bool redo_ocr = false;
  std::optional<std::string> pages;  // For parse_page_ranges. Absent: every page.
  bool rotate_pages = false;
  float rotate_pages_threshold = 15.0F;
  bool clean = false;
  bool clean_final = false;
  bool remove_background = false;
  std::uint32_t oversample = 0;
  std::optional<std::uint32_t> image_dpi;
  std::string output_type = "pdfa";
  std::uint8_t optimize = 1;
  std::uint8_t jpeg_quality = 0;  // 0 in either quality: the default of the optimisation level.
  std::uint8_t png_quality = 0;
  bool jbig2_lossy = false;
  std::uint16_t jbig2_page_group_size = 0;  // 0: not given.
  float jbig2_threshold = 0.85F;
  std::uint64_t max_pages = 100;
  std::optional<std::string> title;
  std::optional<std::string> author;
  std::optional<std::string> subject;
  std::optional<std::string> keywords;
};

struct PdfOcrRequest {
  OcrRequest ocr;  // Its one input is the PDF or the image.
  PdfOptions pdf;
};

struct RecognizePdfResult {
  Bytes pdf;
  std::string text;
  std::uint32_t pages = 0;
};

// Inclusive page numbers, with 1 <= first <= last.
struct PageRange {
  std::uint32_t first = 1;
  std::uint32_t last = 1;

  bool operator==(const PageRange&) const = default;
};

// "1,3-5". The list keeps the order of the text, may overlap, and is never empty.
Result<std::vector<PageRange>> parse_page_ranges(std::string_view text);

// The level, the two qualities and the three JBIG2 values.
Status validate_optimization_options(const PdfOptions& options);

Status validate_rotate_pages_threshold(const PdfOptions& options);

// Checks that each caller words in its own way.
bool is_pdf_output_type(std::string_view name);
bool has_valid_image_dpi(const PdfOptions& options);
bool has_several_text_modes(const PdfOptions& options);  // Of skipping, forcing and redoing.
bool redoes_ocr_on_altered_pages(const PdfOptions& options);

}  // namespace vexa::ocr
