#pragma once

#include <string>
#include <vector>

#include "ocr/engine/engine.h"
#include "ocr/recognition/recognition_output.h"
#include "ocr/text_layer/text_only_pdf.h"

namespace vexa::ocr {

struct RecognizedPage {
  int index = 0;    // From 0, across all images of the request.
  ImageView image;  // Gray or RGB.
  std::string text;
  std::string tsv;  // Without the header line.
  std::string hocr;

  // What stands before the page's text.
  std::string_view separator() const { return index == 0 ? "" : "\f"; }
};

// The selected outputs of one run, built page by page under one byte budget.
class OutputSet {
 public:
  OutputSet(const OutputSelection& selection, std::uint64_t max_output_bytes, StopTest stop);

  // `engine` still holds the results of this page.
  Status add_page(const RecognizedPage& page, Engine& engine);

  // `used` is the part of the budget that the caller's own texts take.
  Result<std::vector<NamedOutput>> finish_outputs(std::uint64_t used) &&;

 private:
  struct Output {
    OutputFormat format;
    NamedOutput file;
  };

  Status charge(std::uint64_t bytes);
  Status append_output(Output& output, std::string_view bytes);
  Status add_page_to(Output& output, const RecognizedPage& page, Engine& engine);
  Status add_pdf_page(const RecognizedPage& page, const Engine& engine);
  Status finish_pdf();
  void order_artifacts();

  std::vector<Output> outputs_;
  std::optional<TextOnlyPdf> pdf_;
  std::vector<Image> processed_images_;
  std::uint64_t remaining_;
  StopTest stop_;
};

}  // namespace vexa::ocr
