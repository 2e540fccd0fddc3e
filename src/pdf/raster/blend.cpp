/*
 * Blends a source colour with a pixel and composites the result over it. composite_packed_color
 * handles the normal mode in integers and sends the other modes to blend_composite_pixel, which
 * works in doubles from 0 to 1. There blend picks the formula: four modes mix hue, saturation and
 * luminosity across the whole colour, and the others treat each channel alone. Pixels hold colours
 * that are not multiplied by alpha, so both routes divide by the resulting alpha.
 */
#include "pdf/raster/blend.h"

#include <algorithm>
#include <cmath>

#include "pdf/paint/color_bytes.h"

namespace vexa::pdf {
namespace {

// The caller decides by the backdrop for overlay and by the source for hard light. Overlay of cb
// 0.25 and cs 0.8 multiplies to 0.4. At the switch value of 0.5 both formulas agree.
double multiply_or_screen(bool multiply, double cb, double cs) {
  return multiply ? (cb + cb) * cs : 1 - (1 - cs) * ((1 - cb) * 2);
}

// A source of 0.5 leaves the backdrop as it is, and there the two branches meet. The cubic and the
// square root also meet, both being 0.5 at cb = 0.25.
double soft_light(double cb, double cs) {
  if (cs <= 0.5) return cb - (1 - cb) * ((1 - 2 * cs) * cb);
  const double lightened = cb <= 0.25 ? ((16 * cb - 12) * cb + 4) * cb : std::sqrt(cb);
  return (lightened - cb) * (2 * cs - 1) + cb;
}

double blend_channel(BlendMode mode, double cb, double cs) {
  switch (mode) {
    case BlendMode::multiply: return cb * cs;
    case BlendMode::screen: return (cb + cs) - cs * cb;
    case BlendMode::overlay: return multiply_or_screen(cb <= 0.5, cb, cs);
    case BlendMode::darken: return std::min(cb, cs);
    case BlendMode::lighten: return std::max(cb, cs);
    // The order of the tests settles 0 / 0: a black backdrop stays black even under a source of 1.
    // Color burn does the same for a white backdrop and a source of 0.
    case BlendMode::color_dodge: return cb == 0 ? 0 : cs == 1 ? 1 : std::min(cb / (1 - cs), 1.0);
    case BlendMode::color_burn: return cb == 1 ? 1 : cs == 0 ? 0 : 1 - std::min((1 - cb) / cs, 1.0);
    case BlendMode::hard_light: return multiply_or_screen(cs <= 0.5, cb, cs);
    case BlendMode::soft_light: return soft_light(cb, cs);
    case BlendMode::difference: return std::abs(cb - cs);
    case BlendMode::exclusion: return (cb + cs) - cs * (cb + cb);
    default: return cs;
  }
}

double saturation(const Rgb& color) { return std::ranges::max(color) - std::ranges::min(color); }

// Stretches the channels so that the least becomes 0 and the greatest `wanted`: 0.2 0.4 0.6 with
// 0.8 becomes 0 0.4 0.8. A grey has no spread to divide by and becomes black, whose luminosity
// set_lum then sets. The extremes are copies, so overwriting channels does not disturb them.
Rgb set_sat(Rgb color, double wanted) {
  const auto [least, most] = std::ranges::minmax(color);
  if (most == least) return {};
  for (double& value : color) value = value == most ? wanted : ((value - least) * wanted) / (most - least);
  return color;
}

// Shifts all channels alike, then pulls them towards the grey of the wanted luminosity if one has
// left the range. Red (1, 0, 0) with 0.5 shifts to (1.2, 0.2, 0.2) and shrinks to about (1, 0.286,
// 0.286), which still has luminosity 0.5. The least divisor prevents a division by almost nothing,
// and the clamp catches what remains.
Rgb set_lum(Rgb color, double wanted) {
  constexpr double least_divisor = 1e-7;
  const double present = luminosity(color);
  for (double& value : color) value = (value + wanted) - present;
  const auto [least, most] = std::ranges::minmax(color);
  for (double& value : color) {
    if (least < 0 && wanted - least > least_divisor) {
      value = ((value - wanted) * wanted) / (wanted - least) + wanted;
    }
    if (most > 1 && most - wanted > least_divisor) {
      value = ((value - wanted) * (1 - wanted)) / (most - wanted) + wanted;
    }
    value = std::clamp(value, 0.0, 1.0);
  }
  return color;
}

Rgb blend(BlendMode mode, const Rgb& backdrop, const Rgb& source) {
  switch (mode) {
    case BlendMode::hue: return set_lum(set_sat(source, saturation(backdrop)), luminosity(backdrop));
    case BlendMode::saturation: return set_lum(set_sat(backdrop, saturation(source)), luminosity(backdrop));
    case BlendMode::color: return set_lum(source, luminosity(backdrop));
    case BlendMode::luminosity: return set_lum(backdrop, luminosity(source));
    default:
      return {blend_channel(mode, backdrop[0], source[0]), blend_channel(mode, backdrop[1], source[1]),
              blend_channel(mode, backdrop[2], source[2])};
  }
}

}  // namespace

void blend_composite_pixel(BlendMode mode, Pixel& pixel, const Rgb& source, double source_alpha) {
  const double backdrop_alpha = pixel.alpha / 255.0;
  const double alpha = (1 - source_alpha) * backdrop_alpha + source_alpha;
  // Both are fully transparent, and the division below would be by zero.
  if (alpha == 0) return;
  const Rgb backdrop = color_of(pixel);
  Rgb color = blend(mode, backdrop, source);
  for (std::size_t c = 0; c < color.size(); ++c) {
    // The blend counts only as far as the backdrop is opaque; over a transparent one the plain
    // source colour shows.
    const double mixed = color[c] * backdrop_alpha + source[c] * (1 - backdrop_alpha);
    color[c] = ((backdrop[c] * backdrop_alpha) * (1 - source_alpha) + mixed * source_alpha) / alpha;
  }
  pixel = make_pixel(to_rgb8(color), to_byte(alpha));
}

void composite_packed_color(BlendMode mode, Pixel& pixel, Pixel source) {
  // Also keeps the division in `mix` from being by zero.
  if (source.alpha == 0) return;
  if (mode != BlendMode::normal)
    return blend_composite_pixel(mode, pixel, color_of(source), source.alpha / 255.0);

  // Alpha 128 over 128 gives 256 - 64 = 192. The weights in `mix` add up to this, so 200 over 100
  // gives (64 * 100 + 200 * 128) / 192, cut to 166.
  const unsigned alpha = source.alpha + pixel.alpha - div255(pixel.alpha * source.alpha);
  const auto mix = [&](unsigned below, unsigned above) {
    return static_cast<std::uint8_t>(((alpha - source.alpha) * below + above * source.alpha) / alpha);
  };
  pixel = source.alpha == 255 ? source
                              : Pixel{mix(pixel.red, source.red), mix(pixel.green, source.green),
                                      mix(pixel.blue, source.blue), static_cast<std::uint8_t>(alpha)};
}

}  // namespace vexa::pdf
