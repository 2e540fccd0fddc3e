#pragma once

#include "codecs/rgba_view.h"
#include "pdf/paint/page_attributes.h"
#include "pdf/paint/page_output_options.h"
#include "pdf/raster/pixel_box.h"

namespace vexa::pdf {

// The size of a page's picture, and where the page lies on it.
struct PageLayout {
  int width = 0;
  int height = 0;
  Matrix page_to_pixels;
  PixelBox page_pixels;           // A crop that begins before the page leaves a margin outside these.
  codecs::Resolution resolution;  // To be recorded in the file. /UserUnit does not change it.
};

// Fails when the pixels would exceed the byte limit.
Result<PageLayout> lay_out_page(const PageAttributes& page, const PageOutputOptions& options);

}  // namespace vexa::pdf
