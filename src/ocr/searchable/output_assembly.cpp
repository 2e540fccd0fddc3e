/*
 * Takes an edited document through its last steps to the bytes of a file. What replaced pages
 * leave behind is cut first, then the information dictionary is updated, unreachable objects are
 * pruned, images are optimised and PDF/A metadata is written, before the whole is serialised. The
 * steps change one document in place, so each sees the work of those before it. When PDF/A is
 * refused, a trial on a copy decides which advice the error carries.
 */
#include "ocr/searchable/output_assembly.h"

#include <vector>

#include "base/utf8.h"
#include "ocr/searchable/leftovers.h"
#include "ocr/searchable/optimize/optimize_images.h"
#include "ocr/searchable/page_geometry.h"
#include "ocr/searchable/pdfa/pdfa_metadata.h"
#include "ocr/text_layer/page_image.h"
#include "pdf/edit/write_document.h"

namespace vexa::ocr {
namespace {

// UTF-16BE after its byte-order mark (ISO 32000-1, 7.9.2.2).
pdf::PdfString info_text_string(std::u16string_view units) {
  pdf::PdfString string{.bytes = {0xFE, 0xFF}, .hex_form = true};
  for (const char16_t unit : units) append_be<std::uint16_t>(string.bytes, unit);
  return string;
}

// A missing or null entry counts as an empty dictionary. Anything else must be a dictionary or a
// reference to one, so a damaged entry fails instead of being silently replaced.
Result<pdf::Dictionary> old_information(const pdf::EditableDocument& document) {
  const pdf::PdfObject* const entry = dictionary_get(document.trailer, "Info");
  if (entry == nullptr || entry->is_null()) return pdf::Dictionary();
  if (entry->as_dictionary() == nullptr && entry->as_reference() == nullptr)
    return fail("Invalid PDF information dictionary");
  return document.resolve_dictionary(*entry);
}

// The allowance is shared by the four values and shrinks with each, so together they cannot pass
// the output limit. Without a new value, neither the dictionary nor the XMP packet is touched.
Status set_information(pdf::EditableDocument& document, const PdfOptions& options, std::uint64_t allowance) {
  if (!options.title && !options.author && !options.subject && !options.keywords) return {};
  // Starting from the old entries keeps those that the options do not name.
  pdf::Dictionary information = TRY(old_information(document));
  for (const auto& [key, value] :
       {std::pair("Title", &options.title), std::pair("Author", &options.author),
        std::pair("Subject", &options.subject), std::pair("Keywords", &options.keywords)}) {
    if (!*value) continue;
    const std::u16string units = utf8_to_utf16(**value);
    // Two bytes for each UTF-16 unit and two for the byte-order mark: "Ab" costs 6.
    const std::uint64_t charge = 2 * units.size() + 2;
    if (charge > allowance) return fail("PDF metadata output byte limit exceeded");
    allowance -= charge;
    dictionary_set(information, key, info_text_string(units));
  }
  dictionary_set(document.trailer, "Info", document.add_object(std::move(information)));
  // The old XMP packet would contradict the new values.
  dictionary_remove(*TRY(document.edit_dictionary(TRY(document.catalog_id()))), "Metadata");
  return {};
}

// What the pages that are replaced take with them, beyond their own entries.
Status drop_leftovers(pdf::EditableDocument& document, const PdfJob& job,
                      std::span<const pdf::ObjectId> replaced_pages) {
  const StopTest stop = job.deadline.stop_test();
  if (job.replaces_pages()) TRY(drop_fields_without_widgets(document, stop));
  TRY(drop_structure_of_pages(document, replaced_pages, stop));
  if (job.replaces_pages()) TRY(drop_uninherited_resources(document, stop));
  return {};
}

// Checks a copy of the document in which forceOcr has replaced every selected page. A pixel stands in for
// each picture: only what the document holds besides them is checked.
Status check_as_if_forced(const pdf::EditableDocument& document, PdfaPart part, const PdfJob& job) {
  PdfOptions options = job.options;
  options.force_ocr = true;
  const PdfJob forced{job.request, options, job.deadline, job.page_ranges};
  pdf::EditableDocument copy = document;
  constexpr std::uint8_t white = 255;
  const ImageView pixel{{1, 1}, PixelLayout::gray, {&white, 1}};
  std::vector<pdf::ObjectId> replaced;
  // Page numbers start at 1 and the page list at 0.
  for (std::uint32_t number = 1; number <= copy.pages.size(); ++number) {
    TRY(job.check_deadline());
    if (!forced.selects(number)) continue;
    const pdf::ObjectId page = copy.pages[number - 1];
    TRY(replace_page_with_image(copy, page, pixel, TRY(page_media_box(copy, page))));
    replaced.push_back(page);
  }
  TRY(drop_leftovers(copy, forced, replaced));
  // Objects that only the replaced pages used must be gone before the check, or they could cause a
  // refusal that a forced run would not meet.
  copy.prune();
  return check_pdfa_retention(copy, part, job.edit_limits(), PdfaAdvice::ordinary_pdf);
}

// A refusal names forceOcr only where the same call with it would have passed.
Status write_pdfa(pdf::EditableDocument& document, PdfaPart part, const PdfJob& job) {
  // With forceOcr already on, there is nothing to gain from advising it.
  if (job.options.force_ocr)
    return write_pdfa_metadata(document, part, job.edit_limits(), PdfaAdvice::ordinary_pdf);
  Status written = write_pdfa_metadata(document, part, job.edit_limits());
  if (written) return written;
  TRY(job.check_deadline());
  // The forced copy passes, so the first error, written with the default advice, stands.
  if (check_as_if_forced(document, part, job)) return written;
  // The trial also fails when time runs out, which must not be taken for a refusal of the
  // document.
  TRY(job.check_deadline());
  Status refused = check_pdfa_retention(document, part, job.edit_limits(), PdfaAdvice::ordinary_pdf);
  // If the check alone finds nothing to refuse, the write failed for another reason, and its own
  // error is the one to report.
  return refused ? written : refused;
}

}  // namespace

Result<Bytes> finish_output_document(pdf::EditableDocument document, const PdfJob& job,
                                     std::span<const pdf::ObjectId> replaced_pages, std::uint64_t max_bytes) {
  if (!job.writes_pdf()) return Bytes();
  const StopTest stop = job.deadline.stop_test();
  TRY(drop_leftovers(document, job, replaced_pages));
  TRY(set_information(document, job.options, max_bytes));
  document.prune();  // First, so that no time goes into optimising what replaced pages used to show.
  if (job.options.optimize > 0)
    TRY(optimize_images(document, job.options, job.request.limits.max_pixels, stop));
  // Comes after set_information, which removes the catalog's Metadata entry when it changes a
  // value. In the other order it would remove the XMP packet that PDF/A requires.
  if (const auto part = job.pdfa_part()) TRY(write_pdfa(document, *part, job));
  Bytes file = TRY(write_document(std::move(document), max_bytes, stop));
  // A cancel or timeout that arrives late in the writing still fails the call.
  TRY(stop());
  return file;
}

}  // namespace vexa::ocr
