// The blend modes and the compositing formula of ISO 32000-1, 11.3.5 and 11.3.6.
#pragma once

#include "pdf/color/blend_mode.h"
#include "pdf/raster/pixel.h"

namespace vexa::pdf {

constexpr double luminosity(const Rgb& color) { return (0.3 * color[0] + 0.59 * color[1]) + 0.11 * color[2]; }

void blend_composite_pixel(BlendMode mode, Pixel& pixel, const Rgb& source, double source_alpha);

// The same for a source in bytes; the normal mode then needs only integers.
void composite_packed_color(BlendMode mode, Pixel& pixel, Pixel source);

}  // namespace vexa::pdf
