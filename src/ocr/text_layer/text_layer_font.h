// The composite font (ISO 32000-1, 9.7) in which all invisible text is set.
#pragma once

#include <map>
#include <optional>
#include <string_view>

#include "pdf/edit/editable_document.h"

namespace vexa::ocr {

struct FontCharacter {
  std::uint16_t cid = 0;
  double width = 0;  // In thousandths of the font size.
};

using CharacterMap = std::map<char32_t, FontCharacter>;

struct TextLayerFont {
  pdf::ObjectId font_id;
  CharacterMap characters;  // Numbered from 1 by code point.
};

// Adds the program of every text-layer font: the whole of DejaVu Sans.
pdf::ObjectId add_text_layer_font_program(pdf::EditableDocument& document);

// Adds a font for the characters of `text` and the space. Its program is `program`, which
// add_text_layer_font_program has added, or else a new one. A character that has no glyph there is still
// extracted correctly. A failure leaves the document as it was.
Result<TextLayerFont> build_text_layer_font(pdf::EditableDocument& document, std::string_view text,
                                            std::optional<pdf::ObjectId> program = std::nullopt);

}  // namespace vexa::ocr
