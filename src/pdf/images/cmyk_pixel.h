#pragma once

#include <array>

#include "pdf/images/pixel.h"

namespace vexa::pdf {

// Each in [0, 1].
using Cmyk = std::array<double, 4>;

enum class CmykRounding { exact, fixed_point };

// Interpolates between the colours that a press gives to the sixteen combinations of solid inks.
Pixel cmyk_to_rgb_interpolated(Cmyk inks, CmykRounding rounding);

}  // namespace vexa::pdf
