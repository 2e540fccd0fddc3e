/*
 * Turns a document into one that claims PDF/A, in an order that matters: prune, check, and only
 * then change. The checks come before the first edit, so that a refusal leaves nothing half
 * converted. After them the metadata stream and the output intent are added, the catalog is
 * pointed at both, and the trailer gets its identifier.
 */
#include "ocr/searchable/pdfa/pdfa_metadata.h"

#include <chrono>

#include "ocr/searchable/pdfa/srgb_profile.h"
#include "ocr/searchable/pdfa/xmp_packet.h"

namespace vexa::ocr {
namespace {

using pdf::PdfObject;

// All three parts use the subtype of the first.
pdf::ObjectId add_srgb_output_intent(pdf::EditableDocument& document) {
  // /N is the number of colour components, which must agree with the RGB profile in the stream.
  const pdf::ObjectId profile = document.add_stream({{"N", PdfObject::integer(3)}}, make_srgb_profile());
  return document.add_object(pdf::Dictionary{{"Type", PdfObject::name("OutputIntent")},
                                             {"S", PdfObject::name("GTS_PDFA1")},
                                             {"OutputConditionIdentifier", pdf::PdfString{to_bytes("sRGB")}},
                                             {"Info", pdf::PdfString{to_bytes("sRGB IEC61966-2.1")}},
                                             {"DestOutputProfile", profile}});
}

// The nanoseconds since 1970, as a 128-bit number.
Result<pdf::PdfString> new_file_identifier() {
  const std::chrono::nanoseconds now = std::chrono::system_clock::now().time_since_epoch();
  if (now.count() < 0) return fail("second time provided was later than self");
  Bytes identifier(2 * sizeof(std::uint64_t));
  // The time fills the lower eight bytes; the upper eight stay zero.
  store_be<std::uint64_t>(&identifier[sizeof(std::uint64_t)], now.count());
  return pdf::PdfString{std::move(identifier)};
}

}  // namespace

Status write_pdfa_metadata(pdf::EditableDocument& document, PdfaPart part, const pdf::EditLimits& limits,
                           PdfaAdvice advice) {
  // Objects that nothing refers to must not cause a refusal.
  document.prune();
  TRY(check_pdfa_retention(document, part, limits, advice));

  // The packet has to be made while the trailer still has /Info, whose content it takes over.
  const std::string packet = TRY(make_xmp_packet(document, part));
  dictionary_remove(document.trailer, "Info");
  const pdf::ObjectId metadata = document.add_stream(
      {{"Type", PdfObject::name("Metadata")}, {"Subtype", PdfObject::name("XML")}}, to_bytes(packet));
  const pdf::ObjectId intent = add_srgb_output_intent(document);

  pdf::Dictionary& catalog = *TRY(document.edit_dictionary(TRY(document.catalog_id())));
  dictionary_set(catalog, "Metadata", metadata);
  dictionary_set(catalog, "OutputIntents", pdf::Array{intent});
  dictionary_remove(catalog, "Version");  // It would overrule the header's.
  document.version = part == PdfaPart::one ? "1.4" : "1.7";

  const pdf::PdfString identifier = TRY(new_file_identifier());
  dictionary_set(document.trailer, "ID", pdf::Array{identifier, identifier});
  // Removes what the new entries have left without a reference, such as the old information
  // dictionary.
  document.prune();
  return {};
}

}  // namespace vexa::ocr
