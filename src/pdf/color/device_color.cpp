/*
 * Relates the device spaces to their names and component counts, and converts their colours to
 * RGB. Both lookups search one list of the spaces, and device_color_to_rgb() picks the conversion:
 * gray is repeated, RGB is clamped, and CMYK goes through a fitted polynomial. pack_fill_rgb()
 * then turns such a colour into bytes.
 */
#include "pdf/color/device_color.h"

#include <algorithm>
#include <cmath>

#include "base/arithmetic.h"

namespace vexa::pdf {
namespace {

// Both lookups below find just what is listed here, so a new device space has to be added.
constexpr std::array device_spaces{DeviceSpace::gray, DeviceSpace::rgb, DeviceSpace::cmyk};

// NaN gives 0.
double clamp_unit(double value) { return value > 0 ? std::min(value, 1.0) : 0; }

// A second-degree polynomial for each of red, green and blue, on a scale of 255.
constexpr std::array<Rgb, 15> cmyk_coefficients{{
    {255.0, 255.0, 255.0},                                            // 1
    {-285.2331026137004, -79.2970844816548, -14.183576799673286},     // c
    {-5.497006427196366, -190.9453302588951, -112.23884253719248},    // m
    {17.5119270841813, -24.86741582555878, -193.58209356861505},      // y
    {-189.48180835922747, -187.80453709719578, -180.12613974708367},  // k
    {-4.387332384609988, 8.841041422036149, 0.8842522430003296},      // c c
    {54.48615194189176, 60.118027045597366, 8.078677503112928},       // c m
    {18.82290502165302, 6.871425592049007, 30.89978309703729},        // c y
    {212.25662451639585, 31.159100130055922, -0.23883238689178934},   // c k
    {1.7149763477362134, -15.310361306967817, 10.49593273432072},     // m m
    {-5.6096736904047315, 17.575251261109482, 63.02378494754052},     // m y
    {-17.873870861415444, 131.35250912493976, 50.606957656360734},    // m k
    {-2.5217340131683033, 4.444339102852739, 0.03296041114873217},    // y y
    {-21.248923337353073, 9.8632861493405, 115.60384449646641},       // y k
    {-21.86122147463605, -20.737325471181034, -22.33816807309886},    // k k
}};

}  // namespace

// Counts that belong to no space, such as 0 or 2, give nothing.
std::optional<DeviceSpace> device_space_with_components(std::size_t count) {
  for (const DeviceSpace space : device_spaces) {
    if (component_count(space) == count) return space;
  }
  return std::nullopt;
}

std::optional<DeviceSpace> device_space_from_name(std::string_view name) {
  for (const DeviceSpace space : device_spaces) {
    if (device_space_name(space) == name) return space;
  }
  return std::nullopt;
}

std::string_view device_space_name(DeviceSpace space) {
  // The last name is also the fallback, so a further enumerator would be called DeviceCMYK until
  // it gets a case of its own.
  return space == DeviceSpace::gray ? "DeviceGray" : space == DeviceSpace::rgb ? "DeviceRGB" : "DeviceCMYK";
}

Rgb cmyk_to_rgb(double c, double m, double y, double k) {
  c = clamp_unit(c);
  m = clamp_unit(m);
  y = clamp_unit(y);
  k = clamp_unit(k);
  // The order must match the rows of cmyk_coefficients, since the sum pairs the two by index.
  const std::array terms{1.0,   c,     m,     y,     k,     c * c, c * m, c * y,
                         c * k, m * m, m * y, m * k, y * y, y * k, k * k};
  Rgb rgb{};
  for (std::size_t channel = 0; channel < rgb.size(); ++channel) {
    double sum = 0;
    for (std::size_t i = 0; i < terms.size(); ++i) sum += terms[i] * cmyk_coefficients[i][channel];
    // The polynomial can leave the scale: full cyan alone gives a red of 255 - 285.2 - 4.4 =
    // -34.6, which becomes 0. Full black alone gives 43.7, 46.5 and 52.5, rounded to 44, 46 and
    // 53, so it is a dark gray and not 0.
    rgb[channel] = std::nearbyint(std::clamp(sum, 0.0, 255.0)) / 255;
  }
  return rgb;
}

Rgb device_color_to_rgb(DeviceSpace space, std::span<const double> components) {
  if (space == DeviceSpace::cmyk)
    return cmyk_to_rgb(components[0], components[1], components[2], components[3]);
  const double first = clamp_unit(components[0]);
  if (space == DeviceSpace::gray) return {first, first, first};
  return {first, clamp_unit(components[1]), clamp_unit(components[2])};
}

Rgb8 pack_fill_rgb(const Rgb& color) {
  // 0.5 * 255 = 127.5 is packed as 127.
  const auto pack = [](double value) { return saturating_cast<std::uint8_t>(value * 255); };
  return {pack(color[0]), pack(color[1]), pack(color[2])};
}

}  // namespace vexa::pdf
