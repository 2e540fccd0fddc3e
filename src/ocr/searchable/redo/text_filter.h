#pragma once

#include <vector>

#include "ocr/searchable/redo/strip_text.h"
#include "pdf/reader/content_reader.h"

namespace vexa::ocr {

// Copies the operations of one content stream, but for those that show the text to be stripped.
class TextFilter {
 public:
  // `rendering_mode` (ISO 32000-1, 9.3.6) is that in force where the content starts.
  TextFilter(StrippedText which, std::int64_t rendering_mode)
      : which_(which), rendering_mode_(rendering_mode) {}

  // Fails where removing text would move or unclip something that stays.
  Status add(const pdf::ContentOperation& operation);

  std::int64_t rendering_mode() const { return rendering_mode_; }
  Bytes take() && { return std::move(content_); }

 private:
  Status follow_state(const pdf::ContentOperation& operation);
  Status show_text(const pdf::ContentOperation& operation);
  Status write_side_effects(const pdf::ContentOperation& operation);

  StrippedText which_;
  std::int64_t rendering_mode_;
  std::vector<std::int64_t> saved_modes_;
  bool position_unknown_ = false;  // Removed text would have advanced it.
  Bytes content_;
};

}  // namespace vexa::ocr
