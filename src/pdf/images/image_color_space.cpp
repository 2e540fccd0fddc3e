/*
 * Turns an image's colour space value into a number of samples per pixel, joined by a profile
 * transform or a table of ready-made pixels where one is needed. load_image_color_space resolves
 * the value and takes a device space at once; otherwise the first element of the array chooses
 * between load_icc_transform and load_palette. Both get the whole array, family name included, so
 * their operands start at index 1. Both hold their data to the caller's byte budget before they
 * use it.
 */
#include "pdf/images/image_color_space.h"

#include <algorithm>

#include "base/arithmetic.h"
#include "pdf/color/color_space.h"
#include "pdf/images/cmyk_pixel.h"
#include "pdf/images/image_values.h"

namespace vexa::pdf {
namespace {

constexpr std::uint64_t max_profile_bytes = 10 << 20;
constexpr std::string_view malformed_palette = "malformed indexed colour space";

std::optional<DeviceSpace> as_device_space(const PdfObject& value) {
  return device_space_from_name(value.as_name().value_or(""));
}

Result<IccTransform> load_icc_transform(PdfDocument& document, const Array& space,
                                        std::uint64_t byte_budget) {
  if (space.size() != 2) return fail("malformed ICC colour space");
  StreamLookup stream = TRY(document.resolve_object_or_stream(space[1]));
  if (TRY(document.resolve_entry(stream.object, "N")).as_f64() != 3) {
    return fail("unsupported number of components in an image's ICC profile");
  }
  // An absent /Range passes. One that is given must be 0 to 1 for all three components, as no
  // other range is carried over to the transform.
  const auto range = TRY(read_numbers(document, stream.object, "Range", 6));
  if (range && *range != std::vector<double>{0, 1, 0, 1, 0, 1}) return fail("unsupported ICC range");

  const StreamData profile = TRY(document.load_stream_data(std::move(stream)));
  if (profile.size() > std::min(byte_budget, max_profile_bytes)) return fail("ICC profile is too large");
  return IccTransform::from_profile(profile.view(), document.pool());
}

// `entry` must hold at least one byte for each component of `base`. It may run on past that, since
// load_palette passes the rest of its table.
Pixel palette_color(DeviceSpace base, ByteView entry) {
  if (base == DeviceSpace::gray) return gray_pixel(entry[0]);
  if (base == DeviceSpace::rgb) return {entry[0], entry[1], entry[2], opaque_alpha};
  return cmyk_to_rgb_interpolated({entry[0] / 255.0, entry[1] / 255.0, entry[2] / 255.0, entry[3] / 255.0},
                                  CmykRounding::exact);
}

Result<std::vector<Pixel>> load_palette(PdfDocument& document, const Array& space, const PdfObject* resources,
                                        std::uint64_t byte_budget) {
  if (space.size() != 4) return fail(malformed_palette);
  const DeviceSpace base =
      TRY(required(as_device_space(TRY(resolve_color_space(document, space[1], resources))),
                   "unsupported base of an indexed image"));
  const double hival =
      TRY(required(TRY(document.resolve_reference_chain(space[2])).as_f64(), malformed_palette));
  // The cast keeps the value within a byte, and the comparison then refuses whatever it changed:
  // 255 passes, but 256 becomes 255, -1 becomes 0 and 2.5 loses its fraction.
  const std::size_t last = saturating_cast<std::uint8_t>(hival);
  if (last != hival) return fail(malformed_palette);

  const StreamLookup lookup = TRY(document.resolve_object_or_stream(space[3]));
  const PdfString* string = lookup.object.as_string();
  const StreamData table =
      string != nullptr ? StreamData(string->bytes) : TRY(document.load_stream_data(lookup));
  const std::size_t entry_size = component_count(base);
  if (table.size() > byte_budget) return fail(image_over_budget);
  // The highest index is inclusive: 3 over an RGB base needs 4 * 3 = 12 bytes. Bytes beyond the
  // last entry are ignored.
  if (table.size() < (last + 1) * entry_size) return fail(malformed_palette);

  std::vector<Pixel> palette;
  // Runs at least once, so a loaded palette is not empty, which is what is_indexed() relies on.
  for (std::size_t i = 0; i <= last; ++i)
    palette.push_back(palette_color(base, table.view().subspan(i * entry_size)));
  return palette;
}

}  // namespace

Result<ImageColorSpace> load_image_color_space(PdfDocument& document, const PdfObject& value,
                                               const PdfObject* resources, std::uint64_t byte_budget) {
  if (value.is_null()) return fail("image without a colour space");
  const PdfObject resolved = TRY(resolve_color_space(document, value, resources));
  ImageColorSpace space;
  if (const auto device = as_device_space(resolved)) {
    space.samples_per_pixel = component_count(*device);
    return space;
  }
  const Array* array = resolved.as_array();
  if (array == nullptr || array->empty()) return fail("unsupported image colour space");
  const PdfObject family = TRY(document.resolve_reference_chain(array->front()));
  if (family.is_name("ICCBased")) {
    // load_icc_transform refuses profiles whose /N is not 3.
    space.samples_per_pixel = 3;
    space.icc = TRY(load_icc_transform(document, *array, byte_budget));
  } else if (family.is_name("Indexed") || family.is_name("I")) {
    // The count of samples stays at its default of 1, as a pixel stores just its index.
    space.palette = TRY(load_palette(document, *array, resources, byte_budget));
  } else {
    return fail("unsupported image colour space /{}", family.as_name().value_or(""));
  }
  return space;
}

}  // namespace vexa::pdf
