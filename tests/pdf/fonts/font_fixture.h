#pragma once

#include "pdf/fonts/glyph_outline.h"
#include "pdf/fonts/page_resources.h"
#include "support/pdf_builder.h"
#include "support/results.h"

namespace vexa::test {

// A font loaded from the entries of its dictionary, which may refer to the objects of `file`.
struct TestFont {
  explicit TestFont(std::string_view entries, const PdfBuilder& file = {},
                    const pdf::ReaderContext& context = {})
      : document(file.open(context)),
        font(must(
            pdf::FontResource(document, cache, "F1", parse_value(fmt::format("<< {} >>", entries))).load())) {
  }

  const pdf::PdfFont* operator->() const { return font.get(); }
  double width(std::uint16_t code) const { return pdf::glyph_width(*font, code); }
  Outline outline(std::uint16_t code) { return *must(pdf::glyph_outline(*font, code, document)); }
  std::string error(std::uint16_t code) { return error_of(pdf::glyph_outline(*font, code, document)); }

  TestDocument document;
  pdf::FontCache cache;
  pdf::SharedFont font;
};

}  // namespace vexa::test
