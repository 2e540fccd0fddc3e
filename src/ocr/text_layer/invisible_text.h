#pragma once

#include <string>

#include "ocr/text_layer/page_placement.h"
#include "ocr/text_layer/text_layer_font.h"

namespace vexa::ocr {

// Where the engine found the words of one picture.
struct WordLayout {
  std::string tsv;           // The engine's rows. Those that are not words, a header too, are ignored.
  std::uint32_t height = 0;  // Of the picture, in pixels.
  double dpi = 1;            // Of the picture, which need not be a whole number.
};

// Content that shows every word invisibly, from the lower left corner of its box and stretched to its width.
// It must run in the page's default graphics state, with `font_name` naming the font of `characters`.
Result<Bytes> write_page_text_layer(const CharacterMap& characters, std::string_view font_name,
                                    const WordLayout& layout, const PagePlacement& placement);

}  // namespace vexa::ocr
