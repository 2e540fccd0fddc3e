// A content stream, or a PDF file, on the raster device.

#include "harness.h"
#include "page.h"
#include "pdf/raster/page_renderer.h"

namespace vexa::fuzz {

void fuzz_one(ByteView input, const StopTest& stop) {
  render_first_page(input, stop, pdf::PageFormat::ppm, pdf::render_page_raster);
}

}  // namespace vexa::fuzz
