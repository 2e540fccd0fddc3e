/*
 * Parses page lists and range-checks PDF options. Checks that return a Status carry their own
 * message, while those that return a bool leave the wording to the caller. They are independent of
 * each other and change nothing in the options.
 */
#include "ocr/request/pdf_options.h"

#include <cmath>

#include "base/number_text.h"
#include "base/text.h"

namespace vexa::ocr {
namespace {

Result<PageRange> parse_page_range(std::string_view item) {
  // A single page is a range of one: "7" becomes 7 to 7. "0" and "5-3" parse as numbers but fail
  // the test of order below.
  const auto [first_text, last_text] = split_once(item, '-').value_or(std::pair(item, item));
  const auto first = parse_integer<std::uint32_t>(first_text);
  const auto last = parse_integer<std::uint32_t>(last_text);
  if (!first || !last) return fail("Invalid page range");
  if (*first == 0 || *first > *last) return fail("Page ranges must be positive and ascending");
  return PageRange{*first, *last};
}

}  // namespace

Result<std::vector<PageRange>> parse_page_ranges(std::string_view text) {
  std::vector<PageRange> ranges;
  for (const std::string_view item : split(text, ',')) ranges.push_back(TRY(parse_page_range(trim(item))));
  return ranges;
}

Status validate_optimization_options(const PdfOptions& options) {
  if (options.optimize > 3) return fail("Optimization level must be between 0 and 3");
  if (options.jpeg_quality > 100 || options.png_quality > 100) {
    return fail("Image quality must be between 0 and 100");
  }
  // The type is unsigned and 0 means not given, so only the upper bound is tested.
  if (options.jbig2_page_group_size > 10000) return fail("JBIG2 page group size must be between 1 and 10000");
  // Written as a negated range so that NaN, which fails every comparison, is refused.
  if (!(options.jbig2_threshold >= 0.4F && options.jbig2_threshold <= 0.9F)) {
    return fail("JBIG2 threshold must be between 0.4 and 0.9");
  }
  // The default level is 1, so asking for lossy JBIG2 passes only when the level is set to 0 as
  // well.
  if (options.jbig2_lossy && options.optimize != 0) {
    return fail("JBIG2 encoding is unavailable in the sandboxed OCR engine");
  }
  return {};
}

Status validate_rotate_pages_threshold(const PdfOptions& options) {
  // NaN would slip past the comparison with 0, hence the test for a finite value. There is no
  // upper bound.
  if (!std::isfinite(options.rotate_pages_threshold) || options.rotate_pages_threshold < 0) {
    return fail("Orientation confidence threshold must be finite and nonnegative");
  }
  return {};
}

bool is_pdf_output_type(std::string_view name) {
  return is_one_of(name, {"pdf", "auto", "pdfa", "none", "pdfa-1", "pdfa-2", "pdfa-3"});
}

bool has_valid_image_dpi(const PdfOptions& options) {
  return !options.image_dpi || (*options.image_dpi >= 1 && *options.image_dpi <= max_pdf_dpi);
}

bool has_several_text_modes(const PdfOptions& options) {
  return int{options.skip_text} + int{options.force_ocr} + int{options.redo_ocr} > 1;
}

bool redoes_ocr_on_altered_pages(const PdfOptions& options) {
  // `clean` is not counted here, only `clean_final`.
  return options.redo_ocr && (options.deskew || options.clean_final || options.remove_background);
}

}  // namespace vexa::ocr
