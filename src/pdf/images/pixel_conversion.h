#pragma once

#include "pdf/images/image_description.h"
#include "pdf/images/image_samples.h"

namespace vexa::pdf {

// Turns samples into RGBA: applies the colour key, /Decode, the palette, /Matte and the colour space. For an
// image with a matte, `soft_mask` is the RGBA of its mask, which has the same size.
Result<Bytes> convert_to_pixels(const ImageDescription& image, ImageSamples samples, ByteView soft_mask,
                                PdfBudget& budget);

}  // namespace vexa::pdf
