/*
 * Reads an /Encoding into a base table and a set of differences, then derives the text of every
 * code from them. read_encoding only records what the object says; the font's built-in names come
 * in later, in encoding_unicode_map, where no base was recognised. WinAnsiEncoding is recognised
 * there by address, so a FontEncoding must point at the shared table defined here, not at a copy.
 */
#include "pdf/fonts/encoding.h"

#include "pdf/fonts/font_values.h"
#include "pdf/fonts/glyph_names.h"
#include "pdf/reader/text_string.h"

namespace vexa::pdf {
namespace {

#include "fonts/encodings.inc"

const CodeNames* base_encoding_named(std::string_view name) {
  if (name == "StandardEncoding") return &standard_encoding;
  if (name == "WinAnsiEncoding") return &win_ansi_encoding;
  if (name == "MacRomanEncoding") return &mac_roman_encoding;
  if (name == "MacExpertEncoding") return &mac_expert_encoding;
  return nullptr;
}

Status read_differences(const PdfObject& value, FontEncoding& encoding) {
  constexpr std::string_view malformed = "malformed /Differences";
  std::size_t code = 0;
  // A number sets the code, and a name takes the current code and moves on by one: [65 /A /B 97
  // /a] names 65, 66 and 97. A repeated code keeps its last name.
  for (const PdfObject& element : *TRY(required(value.as_array(), malformed))) {
    const auto name = element.as_name();
    if (!name) code = TRY(required(object_as_cid(element), malformed));
    // Also catches a name that follows code 255, which the cast would wrap to 0.
    if (code >= simple_code_count) return fail(malformed);
    if (name)
      encoding.differences[static_cast<std::uint8_t>(code++)] = {std::string(*name), decode_name(*name)};
  }
  return {};
}

Result<std::string> charged_text_of(std::string_view name, PdfBudget& budget) {
  // Charged before the conversion. The extra one makes even an empty name cost something, and four
  // bytes of text for each byte of the name cover the longest result.
  TRY(budget.charge_working_memory(name.size() + 1));
  TRY(budget.charge_decoded(4 * name.size()));
  return glyph_name_to_unicode(name);
}

}  // namespace

constexpr CodeNames standard_encoding = standard_names;
constexpr CodeNames win_ansi_encoding = win_ansi_names;
constexpr CodeNames mac_roman_encoding = mac_roman_names;
constexpr CodeNames mac_expert_encoding = mac_expert_names;
constexpr CodeNames cff_expert_encoding = cff_expert_names;
constexpr CodeNames symbol_encoding = symbol_names;
constexpr CodeNames zapf_dingbats_encoding = zapf_dingbats_names;

CodeNames FontEncoding::apply_differences(CodeNames names) const {
  for (const auto& [code, difference] : differences) names[code] = difference.name;
  return names;
}

Result<FontEncoding> read_encoding(PdfDocument& document, const PdfObject& value) {
  FontEncoding encoding;
  const PdfObject base = value.as_dictionary() ? TRY(document.resolve_entry(value, "BaseEncoding")) : value;
  if (const auto name = base.as_name()) {
    encoding.base = base_encoding_named(*name);
    // Set only for a name that is not recognised. Without any base name it stays false.
    encoding.base_is_unknown = encoding.base == nullptr;
  }
  const PdfObject differences = TRY(document.resolve_entry(value, "Differences"));
  encoding.has_differences = !differences.is_null();
  if (encoding.has_differences) TRY(read_differences(differences, encoding));
  return encoding;
}

Result<UnicodeMap> encoding_unicode_map(const FontEncoding& encoding, const CodeNames& own,
                                        PdfBudget& budget) {
  TRY(budget.charge_decoded(simple_code_count * unicode_entry_bytes));
  const CodeNames names = encoding.apply_differences(encoding.base_or(own));
  UnicodeMap map;
  for (std::uint16_t code = 0; code < simple_code_count; ++code) {
    const auto byte = static_cast<std::uint8_t>(code);
    // These codes are decoded directly as bytes, without going through glyph names, unless a
    // difference renames them.
    if (encoding.base == &win_ansi_encoding && !encoding.differences.contains(byte)) {
      map[code] = decode_utf16be_or_winansi({&byte, 1});
    } else {
      map[code] = TRY(charged_text_of(names[code], budget));
    }
  }
  return map;
}

}  // namespace vexa::pdf
