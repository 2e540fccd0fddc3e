#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vexa::ocr {

// The text of a whole document: its recognised pages, and a note for each run of other pages, joined by form
// feeds.
class Sidecar {
 public:
  // The word layouts, which are kept until the text layer is written, share the limit.
  explicit Sidecar(std::uint64_t max_bytes) : max_bytes_(max_bytes) {}

  // Pages are numbered from 1 and come in order. Those that are left out count as skipped.
  Status add_page(std::uint32_t page, std::string_view text, std::uint64_t layout_bytes);

  Result<std::string> finish(std::uint32_t page_count) &&;

 private:
  void note_skipped_up_to(std::uint32_t last);
  Status check_length() const;

  std::uint64_t max_bytes_;
  std::string text_;
  std::uint64_t layout_bytes_ = 0;
  std::uint32_t pages_done_ = 0;
};

}  // namespace vexa::ocr
