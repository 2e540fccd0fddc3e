/*
 * Pins down which page-range texts and optimization options are accepted, and which message the
 * others get. error_of yields the message of a failure or "(no error)" on success, so the exact
 * wording is part of what is checked.
 */
#include "ocr/request/pdf_options.h"

#include <cmath>

#include "support/results.h"

namespace vexa::ocr {
namespace {

using test::error_of;

TEST(PageRanges, KeepTheOrderOfTheText) {
  EXPECT_THAT(test::must(parse_page_ranges("5, +1-+3 ,2-4,4294967295")),
              testing::ElementsAre(PageRange{5, 5}, PageRange{1, 3}, PageRange{2, 4},
                                   PageRange{4294967295, 4294967295}));
  // "x,0" holds two mistakes, and the malformed first item decides the message. 4294967296 is
  // 2^32, one more than the largest page number accepted above.
  for (const char* text : {"", "1,", "2 - 4", "-1", "1-2-3", "4294967296", "x,0"}) {
    EXPECT_EQ(error_of(parse_page_ranges(text)), "Invalid page range") << text;
  }
  for (const char* text : {"0", "0-2", "3-2"}) {
    EXPECT_EQ(error_of(parse_page_ranges(text)), "Page ranges must be positive and ascending") << text;
  }
}

TEST(OptimizationOptions, AreCheckedInOrder) {
  // Level 4 with quality 200 breaks two rules and reports the level, which is checked first. Lossy
  // JBIG2 passes at level 0.
  const std::pair<PdfOptions, std::string_view> cases[] = {
      {{.optimize = 3, .jpeg_quality = 100, .jbig2_page_group_size = 10000, .jbig2_threshold = 0.9F},
       "(no error)"},
      {{.optimize = 0, .jbig2_lossy = true, .jbig2_threshold = 0.4F}, "(no error)"},
      {{.optimize = 4, .jpeg_quality = 200}, "Optimization level must be between 0 and 3"},
      {{.png_quality = 101}, "Image quality must be between 0 and 100"},
      {{.jbig2_page_group_size = 10001}, "JBIG2 page group size must be between 1 and 10000"},
      {{.jbig2_threshold = NAN}, "JBIG2 threshold must be between 0.4 and 0.9"},
      {{.jbig2_lossy = true}, "JBIG2 encoding is unavailable in the sandboxed OCR engine"},
  };
  for (const auto& [options, error] : cases)
    EXPECT_EQ(error_of(validate_optimization_options(options)), error);
}

}  // namespace
}  // namespace vexa::ocr
