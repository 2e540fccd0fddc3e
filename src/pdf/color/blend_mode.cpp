/*
 * Looks up a PDF blend mode by its exact, case-sensitive name, and returns nothing for an unknown
 * one.
 */
#include "pdf/color/blend_mode.h"

#include <algorithm>
#include <array>

namespace vexa::pdf {

std::optional<BlendMode> blend_mode_from_name(std::string_view name) {
  static constexpr std::array<std::string_view, 16> names{
      "Normal",     "Multiply",   "Screen",    "Overlay",   "Darken",     "Lighten",
      "ColorDodge", "ColorBurn",  "HardLight", "SoftLight", "Difference", "Exclusion",
      "Hue",        "Saturation", "Color",     "Luminosity"};
  // PDF keeps Compatible as an old synonym of Normal.
  if (name == "Compatible") return BlendMode::normal;
  const auto* const found = std::ranges::find(names, name);
  if (found == names.end()) return std::nullopt;
  // The position is the enum value, so both lists must keep the same order: Screen, at 2, gives
  // BlendMode::screen.
  return static_cast<BlendMode>(found - names.begin());
}

}  // namespace vexa::pdf
