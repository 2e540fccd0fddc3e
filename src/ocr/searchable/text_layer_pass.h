#pragma once

#include <span>

#include "ocr/text_layer/invisible_text.h"
#include "pdf/edit/edit_limits.h"

namespace vexa::ocr {

// What is kept of a recognised page until the document's font can be made.
struct OcrPageRecord {
  pdf::ObjectId page;
  Rect media_box;
  WordLayout layout;
};

// Lays each page's words, invisibly, over its content. All share one font, for the characters of `text`.
Status add_text_layers(pdf::EditableDocument& document, std::span<const OcrPageRecord> records,
                       std::string_view text, const pdf::EditLimits& limits);

}  // namespace vexa::ocr
