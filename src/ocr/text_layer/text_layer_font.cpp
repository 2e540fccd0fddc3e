/*
 * Builds a composite font whose codes are numbered afresh for the characters in use. The map from
 * characters to CIDs and widths comes first, and the Unicode map, the glyph map and the width list
 * are all derived from it. The text layer writes the same CIDs, so the returned map must be used
 * with the returned font. Objects are added from the leaves up, since each parent needs the ids of
 * its children.
 */
#include "ocr/text_layer/text_layer_font.h"

#include "base/arithmetic.h"
#include "base/embed.h"
#include "base/utf8.h"
#include "codecs/truetype.h"

namespace vexa::ocr {

VEXA_EMBED(text_layer_font_program, VEXA_TEXT_LAYER_FONT)

namespace {

using pdf::Array;
using pdf::Dictionary;
using pdf::ObjectId;
using pdf::PdfObject;

constexpr std::string_view font_name = "DejaVuSans";
// CIDs are 16 bits wide and start at 1, so this many fit without wrapping round to 0.
constexpr std::size_t max_characters = 0xFFFE;
// The CMap format allows at most 100 entries in a block, so 250 characters make blocks of 100, 100
// and 50.
constexpr std::size_t max_cmap_block_lines = 100;

constexpr std::string_view cmap_head = R"(/CIDInit /ProcSet findresource begin
12 dict begin
begincmap
/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def
/CMapName /VexaOCR def
/CMapType 2 def
1 begincodespacerange
<0000> <FFFF>
endcodespacerange
)";

constexpr std::string_view cmap_tail = R"(endcmap
CMapName currentdict /CMap defineresource pop
end
end
)";

// Numbering waits until all characters are collected, so that CIDs follow code point order
// whatever the order of the text. For "ba" the space gets 1, a gets 2 and b gets 3. Repeated
// characters share an entry.
Result<CharacterMap> map_characters(const codecs::TrueTypeFont& font, std::string_view text) {
  CharacterMap characters{{U' ', {}}};
  for (const char32_t character : decode_utf8(text)) {
    characters.try_emplace(character);
    if (characters.size() > max_characters) return fail("PDF OCR character limit exceeded");
  }
  std::uint16_t cid = 0;
  for (auto& [character, entry] : characters) {
    const auto advance = truetype_glyph_advance(font, truetype_glyph_index(font, character));
    // Font units are scaled to thousandths: an advance of 1024 at 2048 units per em gives 500. If
    // there is no advance, a full em, 1000, is used.
    entry = {++cid, advance.value_or(font.units_per_em) * 1000.0 / font.units_per_em};
  }
  return characters;
}

// A character beyond U+FFFF takes a surrogate pair: U+1F600 gives D83DDE00, whereas A gives 0041.
std::string utf16_digits(char32_t character) {
  std::string digits;
  for (const char16_t unit : utf8_to_utf16(encode_utf8({&character, 1})))
    digits += fmt::format("{:04X}", unsigned{unit});
  return digits;
}

Bytes to_unicode_cmap(const CharacterMap& characters) {
  Bytes cmap = to_bytes(cmap_head);
  auto entry = characters.begin();
  for (std::size_t left = characters.size(); left > 0;) {
    const std::size_t lines = std::min(left, max_cmap_block_lines);
    append(cmap, fmt::format("{} beginbfchar\n", lines));
    for (std::size_t i = 0; i < lines; ++i, ++entry)
      append(cmap, fmt::format("<{:04X}> <{}>\n", entry->second.cid, utf16_digits(entry->first)));
    append(cmap, "endbfchar\n");
    left -= lines;
  }
  append(cmap, cmap_tail);
  return cmap;
}

Bytes cid_to_gid_map(const codecs::TrueTypeFont& font, const CharacterMap& characters) {
  // CID 0 stands for no character but still needs its two bytes. They put the glyph of CID n at
  // byte 2n, so that of CID 3 is at bytes 6 and 7.
  Bytes glyphs = {0, 0};
  for (const auto& entry : characters)
    append_be<std::uint16_t>(glyphs, truetype_glyph_index(font, entry.first));
  return glyphs;
}

Dictionary font_descriptor(ObjectId program) {
  constexpr int nonsymbolic = 32;
  const auto integer = PdfObject::integer;
  return {{"Type", PdfObject::name("FontDescriptor")},
          {"FontName", PdfObject::name(font_name)},
          {"Flags", integer(nonsymbolic)},
          {"FontBBox", Array{integer(-1021), integer(-463), integer(1793), integer(1232)}},
          {"ItalicAngle", integer(0)},
          {"Ascent", integer(928)},
          {"Descent", integer(-236)},
          {"CapHeight", integer(729)},
          {"StemV", integer(80)},
          {"FontFile2", program}};
}

Dictionary cid_font(const CharacterMap& characters, ObjectId descriptor, ObjectId glyph_map) {
  Array widths;
  // The W array names just the first CID, 1, so the widths must follow in CID order without gaps.
  // Iterating over the map gives that order.
  for (const auto& entry : characters)
    widths.push_back(PdfObject::integer(saturating_cast<std::int64_t>(entry.second.width)));
  return {{"Type", PdfObject::name("Font")},
          {"Subtype", PdfObject::name("CIDFontType2")},
          {"BaseFont", PdfObject::name(font_name)},
          {"CIDSystemInfo", Dictionary{{"Registry", pdf::PdfString{to_bytes("Adobe")}},
                                       {"Ordering", pdf::PdfString{to_bytes("Identity")}},
                                       {"Supplement", PdfObject::integer(0)}}},
          {"FontDescriptor", descriptor},
          {"CIDToGIDMap", glyph_map},
          {"W", Array{PdfObject::integer(1), std::move(widths)}}};
}

Dictionary type0_font(ObjectId descendant, ObjectId to_unicode) {
  // Identity-H takes each two-byte code as the CID itself, which is why the text layer writes four
  // hexadecimal digits for a character.
  return {{"Type", PdfObject::name("Font")},        {"Subtype", PdfObject::name("Type0")},
          {"BaseFont", PdfObject::name(font_name)}, {"Encoding", PdfObject::name("Identity-H")},
          {"DescendantFonts", Array{descendant}},   {"ToUnicode", to_unicode}};
}

}  // namespace

ObjectId add_text_layer_font_program(pdf::EditableDocument& document) {
  const ByteView program = text_layer_font_program();
  // The stream has no filter, so its stored length and its decoded length, Length1, are the same.
  const PdfObject length = PdfObject::integer(std::ssize(program));
  const ObjectId id = document.add_object({});
  document.set_object(id,
                      {Dictionary{{"Length1", length}, {"Length", length}}, pdf::RawStream::borrow(program)});
  return id;
}

Result<TextLayerFont> build_text_layer_font(pdf::EditableDocument& document, std::string_view text,
                                            std::optional<ObjectId> program) {
  // The steps that can fail, parsing and mapping, come before the first object is added. Moving
  // them down would leave orphaned objects in the document after a failure.
  const codecs::TrueTypeFont font = TRY(codecs::parse_truetype_with_cmap(text_layer_font_program()));
  CharacterMap characters = TRY(map_characters(font, text));

  if (!program) program = add_text_layer_font_program(document);
  const ObjectId to_unicode = document.add_stream({}, to_unicode_cmap(characters));
  const ObjectId glyph_map = document.add_stream({}, cid_to_gid_map(font, characters));
  const ObjectId descriptor = document.add_object(font_descriptor(*program));
  const ObjectId descendant = document.add_object(cid_font(characters, descriptor, glyph_map));
  return TextLayerFont{document.add_object(type0_font(descendant, to_unicode)), std::move(characters)};
}

}  // namespace vexa::ocr
