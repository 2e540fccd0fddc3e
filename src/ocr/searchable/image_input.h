// An image in the place of a PDF.
#pragma once

#include "ocr/searchable/page_geometry.h"
#include "ocr/searchable/pdf_job.h"

namespace vexa::ocr {

// By its signature: PNG and JPEG are accepted, and any other input is taken for a PDF.
bool is_image_input(ByteView input);

// A PDF file of one page, which shows the image at its physical size; and the fit that draws that page pixel
// for pixel, or, where the two densities differ, at the higher one with square pixels.
struct ImageDocument {
  Bytes file;
  PixelFit fit;
};

Result<ImageDocument> image_to_pdf(ByteView input, const PdfJob& job);

}  // namespace vexa::ocr
