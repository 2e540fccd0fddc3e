#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vexa::pdf {

// ISO 32000-1, 11.3.5, in its order.
enum class BlendMode : std::uint8_t {
  normal,
  multiply,
  screen,
  overlay,
  darken,
  lighten,
  color_dodge,
  color_burn,
  hard_light,
  soft_light,
  difference,
  exclusion,
  hue,
  saturation,
  color,
  luminosity,
};

// `name` is without its "/".
std::optional<BlendMode> blend_mode_from_name(std::string_view name);

}  // namespace vexa::pdf
