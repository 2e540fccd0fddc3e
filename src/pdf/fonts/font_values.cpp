/*
 * Converts dictionary entries for the font loaders. Unusable text maps and vertical metrics are
 * passed over, while a missing stream is an error.
 */
#include "pdf/fonts/font_values.h"

#include <cmath>

#include "base/arithmetic.h"
#include "pdf/fonts/to_unicode.h"

namespace vexa::pdf {

std::optional<std::uint16_t> object_as_cid(const PdfObject& value) {
  const auto number = value.as_f64();
  if (!number) return std::nullopt;
  // Comparing with the cast value rejects what does not fit: 70000 saturates to 65535, and 3.5
  // equals no integer.
  const auto cid = saturating_cast<std::uint16_t>(*number);
  if (cid != *number) return std::nullopt;
  return cid;
}

Result<StreamData> load_stream_entry(PdfDocument& document, const PdfObject& dictionary,
                                     std::string_view key) {
  // The entry is taken unresolved because the stream is loaded by its object id. A direct value
  // fails.
  const ObjectId* id = dictionary.get(key).as_reference();
  if (id == nullptr) return fail("no /{} stream", key);
  return document.load_stream_data(*id);
}

void read_descent_and_ascent(PdfDocument& document, const PdfObject& descriptor, PdfFont& font) {
  // The sign is dropped and set again below, so a /Descent of 207 or -207 gives -0.207. Zero
  // counts as absent.
  const auto magnitude = [&](std::string_view key) {
    return std::abs(document.entry_or_null(descriptor, key).as_finite().value_or(0));
  };
  if (const double descent = magnitude("Descent"); descent != 0) font.descent = -descent / 1000;
  if (const double ascent = magnitude("Ascent"); ascent != 0) font.ascent = ascent / 1000;
}

std::optional<UnicodeMap> read_to_unicode(PdfDocument& document, const PdfObject& font_dictionary) {
  const auto stream = load_stream_entry(document, font_dictionary, "ToUnicode");
  if (!stream) return std::nullopt;
  auto map = parse_to_unicode_cmap(stream->view(), document.budget());
  if (!map) return std::nullopt;
  return std::move(*map);
}

}  // namespace vexa::pdf
