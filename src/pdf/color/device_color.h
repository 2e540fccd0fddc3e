// Colours of the three device spaces (ISO 32000-1, 8.6.4).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vexa::pdf {

using Rgb = std::array<double, 3>;  // Each in [0, 1].
using Rgb8 = std::array<std::uint8_t, 3>;

// The value is the number of components.
enum class DeviceSpace : std::uint8_t { gray = 1, rgb = 3, cmyk = 4 };

constexpr std::size_t component_count(DeviceSpace space) { return static_cast<std::size_t>(space); }
std::optional<DeviceSpace> device_space_with_components(std::size_t count);

// Names are without their "/".
std::optional<DeviceSpace> device_space_from_name(std::string_view name);
std::string_view device_space_name(DeviceSpace space);

// Approximates a press profile; inputs are clamped to [0, 1], and results are multiples of 1/255.
Rgb cmyk_to_rgb(double c, double m, double y, double k);

// `components` holds at least as many values as the space has. They are clamped to [0, 1].
Rgb device_color_to_rgb(DeviceSpace space, std::span<const double> components);

// Clamps, and truncates rather than rounds.
Rgb8 pack_fill_rgb(const Rgb& color);

}  // namespace vexa::pdf
