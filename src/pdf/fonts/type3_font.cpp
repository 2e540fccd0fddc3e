/*
 * Gathers what is needed to draw a Type 3 font: its matrix, a reference to the glyph procedure of
 * each code that has one, and its resources. The procedures are not opened here. A bad matrix or a
 * missing dictionary fails the font, while a code without a procedure is left unset.
 */
#include "pdf/fonts/type3_font.h"

namespace vexa::pdf {
namespace {

Result<Matrix> read_font_matrix(PdfDocument& document, const PdfObject& dictionary) {
  constexpr std::string_view malformed = "malformed /FontMatrix";
  const PdfObject value = TRY(document.resolve_entry(dictionary, "FontMatrix"));
  const Array* elements = value.as_array();
  std::array<double, 6> m{};
  if (elements == nullptr || elements->size() != m.size()) return fail(malformed);
  for (std::size_t i = 0; i < m.size(); ++i) {
    // Each element may itself be a reference, so it is resolved before it is read as a finite
    // number.
    m[i] = TRY(required(TRY(document.resolve_reference((*elements)[i])).as_finite(), malformed));
  }
  return Matrix{m[0], m[1], m[2], m[3], m[4], m[5]};
}

}  // namespace

Result<Type3Font> load_type3_font(PdfDocument& document, const PdfObject& dictionary,
                                  const FontEncoding& encoding) {
  Type3Font font;
  font.font_matrix = TRY(read_font_matrix(document, dictionary));
  const PdfObject procedures = TRY(document.resolve_entry(dictionary, "CharProcs"));
  if (!procedures.as_dictionary()) return fail("Type 3 font without /CharProcs");
  if (!encoding.has_differences) return fail("Type 3 font without /Differences");

  // ISO 32000-1 (table 112) wants the differences to give the whole encoding, yet files lean on a named
  // /BaseEncoding, some with no differences at all. Keys keep their "#" escapes, so the names must too.
  CodeNames names = encoding.base_or({});
  // Runs after the base names are in place, so that a difference replaces the base name of its
  // code.
  for (const auto& [code, difference] : encoding.differences) names[code] = difference.as_written;
  for (std::uint16_t code = 0; code < simple_code_count; ++code) {
    // Each code is accounted at the size of the whole dictionary, ahead of its look-up.
    TRY(document.budget().poll(procedures.as_dictionary()->size()));
    const PdfObject* procedure = names[code].empty() ? nullptr : procedures.find(names[code]);
    if (procedure == nullptr) continue;
    TRY(document.budget().charge_working_memory());
    // Streams in a PDF are always indirect objects, so a procedure given directly cannot be one.
    font.char_procs[code] = *TRY(required(procedure->as_reference(), "glyph procedure is not a stream"));
  }

  PdfObject resources = TRY(document.resolve_entry(dictionary, "Resources"));
  // Left unset when absent, which keeps that case apart from an empty dictionary.
  if (!resources.is_null()) font.resources = std::move(resources);
  return font;
}

}  // namespace vexa::pdf
