#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"

namespace vexa::ocr {

struct NamedOutput {
  std::string_view name;  // A static text, which serves as the file's extension.
  Bytes bytes;
};

inline constexpr std::string_view tsv_header =
    "level\tpage_num\tblock_num\tpar_num\tline_num\tword_num\tleft\ttop\twidth\theight\tconf\ttext\n";

struct RecognitionOutput {
  std::string text;  // Pages separated by form feeds. In mode 0, the orientation reports.
  std::string tsv;   // `tsv_header`, then the rows of every page.
  std::string hocr;  // Page fragments, with no document around them.
  std::vector<NamedOutput> artifacts;
  std::string diagnostics;  // The layout reports of mode 2.

  // These three describe the first page.
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t confidence = 0;
};

}  // namespace vexa::ocr
