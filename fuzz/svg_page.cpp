// A content stream, or a PDF file, on the SVG device.

#include "pdf/svg/svg_page.h"
#include "harness.h"
#include "page.h"

namespace vexa::fuzz {

void fuzz_one(ByteView input, const StopTest& stop) {
  render_first_page(input, stop, pdf::PageFormat::svg, pdf::render_page_svg);
}

}  // namespace vexa::fuzz
