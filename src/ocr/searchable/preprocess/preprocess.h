// Improving a page's raster before it is shown or recognised. Each step keeps the size, and keeps gray as
// gray and RGB as RGB; RGBA loses its alpha. They fail only when `stop` does.
#pragma once

#include "base/stop_test.h"
#include "ocr/image/image.h"

namespace vexa::ocr {

// Evens out paper and lighting: divides each sample by the paper's brightness within about half an inch.
Result<Image> normalize_background(Image image, std::uint32_t dpi, const StopTest& stop);

// Removes each dark pixel whose eight neighbours are all light.
Result<Image> remove_specks(Image image, const StopTest& stop);

// Undoes the skew that the engine measured, in radians, by turning the image about its centre. What is
// uncovered is white. An angle too small to matter returns the image as it is.
Result<Image> deskew_page_image(Image image, float angle, const StopTest& stop);

}  // namespace vexa::ocr
