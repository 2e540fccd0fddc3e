/*
 * Builds the document's text by appending to one string in page order. Before a page is added, and
 * again at the end, the gap since pages_done_ becomes one note: page 4 after page 1 gives a form
 * feed, a note for 2-3, another form feed and then the text. Exceeding the shared limit fails the
 * call.
 */
#include "ocr/searchable/sidecar.h"

namespace vexa::ocr {

Status Sidecar::add_page(std::uint32_t page, std::string_view text, std::uint64_t layout_bytes) {
  note_skipped_up_to(page - 1);
  if (page > 1) text_ += '\f';
  // A form feed that ends the page's own text would read as one more page break.
  if (text.ends_with('\f')) text.remove_suffix(1);
  text_ += text;
  pages_done_ = page;
  TRY(check_length());
  layout_bytes_ += layout_bytes;
  if (text_.size() + layout_bytes_ > max_bytes_) return fail("PDF layout output limit exceeded");
  return {};
}

Result<std::string> Sidecar::finish(std::uint32_t page_count) && {
  note_skipped_up_to(page_count);
  TRY(check_length());
  return std::move(text_);
}

void Sidecar::note_skipped_up_to(std::uint32_t last) {
  if (last == pages_done_) return;
  const std::uint32_t first = pages_done_ + 1;
  if (first > 1) text_ += '\f';
  text_ += first == last ? fmt::format("[OCR skipped on page(s) {}]", first)
                         : fmt::format("[OCR skipped on page(s) {}-{}]", first, last);
}

Status Sidecar::check_length() const {
  if (text_.size() > max_bytes_) return fail("PDF text output limit exceeded");
  return {};
}

}  // namespace vexa::ocr
