#pragma once

#include "base/stop_test.h"
#include "ocr/image/image.h"
#include "ocr/text_layer/invisible_text.h"
#include "pdf/edit/new_document.h"

namespace vexa::ocr {

// The "pdf" output of a recognition: a page for each picture, with its words as invisible text.
class TextOnlyPdf {
 public:
  // It gives up as soon as its streams alone are longer than `max_bytes`.
  TextOnlyPdf(bool shows_images, std::uint64_t max_bytes, StopTest stop)
      : shows_images_(shows_images), remaining_(max_bytes), stop_(std::move(stop)) {}

  Status add_page(const ImageView& image, std::string_view text, const WordLayout& layout);

  // Fails rather than return more than `max_bytes`.
  Result<Bytes> finish(std::uint64_t max_bytes) &&;

 private:
  Status add_text_layer(pdf::ObjectId page, const Rect& box, std::string_view text, const WordLayout& layout);
  Status compress_from(pdf::ObjectId first);

  pdf::NewDocument file_{"1.5"};
  std::optional<pdf::ObjectId> font_program_;  // Made with the first page, and shared by all.
  bool shows_images_;
  std::uint64_t remaining_;
  StopTest stop_;
};

}  // namespace vexa::ocr
