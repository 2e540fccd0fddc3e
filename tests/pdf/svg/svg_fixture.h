#pragma once

#include "pdf/raster/rendered_page.h"
#include "pdf/svg/svg_page.h"

namespace vexa::test {

inline Result<Bytes> svg_file(const PdfBuilder& file, const pdf::PageOutputOptions& options = at_dpi(),
                              const pdf::ReaderContext& context = {}) {
  TestDocument document = file.open(context);
  pdf::FontCache fonts;
  return pdf::render_page_svg(document, fonts, must(pdf::collect_pages(document)), 0, options);
}

inline std::string svg(const PdfBuilder& file, const pdf::PageOutputOptions& options = at_dpi()) {
  return std::string(as_text(must(svg_file(file, options))));
}

inline constexpr std::string_view red_to_blue =
    "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>";

// Resources with the shading /S.
inline std::string axial_shading(std::string_view entries, std::string_view function = red_to_blue) {
  return fmt::format("/Shading << /S << /ShadingType 2 /ColorSpace /DeviceRGB /Function {} {} >> >>",
                     function, entries);
}

// A page that has the form /F, and the graphics states /Half, /Multiply, /Alpha and /Luminosity. The last two
// make a soft mask of the form.
inline PdfBuilder page_with_form(std::string_view content, std::string_view form_entries,
                                 std::string_view form_content, std::string_view page_entries = "") {
  return page(content,
              "/XObject << /F 5 0 R >> /ExtGState << /Half << /ca 0.5 /CA 0.5 >> /Multiply << /BM /Multiply "
              ">> "
              "/Alpha << /SMask << /S /Alpha /G 5 0 R >> >> /None << /SMask /None >> "
              "/Luminosity << /SMask << /S /Luminosity /G 5 0 R /BC [0 0.5 0] >> >> >>",
              page_entries)
      .stream(5, fmt::format("/Subtype /Form /BBox [10 10 80 80] {}", form_entries), form_content);
}

}  // namespace vexa::test
