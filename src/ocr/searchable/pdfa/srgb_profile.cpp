// The layout is that of ICC.1:2001-04, clause 6; the colorimetry is that of IEC 61966-2-1.
#include "ocr/searchable/pdfa/srgb_profile.h"

#include <array>
#include <cmath>

#include "base/arithmetic.h"

namespace vexa::ocr {
namespace {

using Xyz = std::array<double, 3>;

constexpr Xyz d50 = {0.9642, 1.0, 0.8249};
// The D65 white of sRGB itself, left as it is, unlike the primaries below.
constexpr Xyz media_white = {0.9505, 1.0, 1.089};

// Adapted to D50.
constexpr Xyz red = {0.43604, 0.22244, 0.0139};
constexpr Xyz green = {0.3851, 0.71693, 0.09708};
constexpr Xyz blue = {0.14307, 0.06062, 0.71393};

constexpr std::size_t header_size = 128;
constexpr std::size_t tag_entry_size = 12;

void append_zeros(Bytes& output, std::size_t count) { output.resize(output.size() + count); }

void append_xyz(Bytes& output, const Xyz& color) {
  for (const double value : color) {
    // Signed fixed point with 16 fractional bits: 0.9642 becomes 63190, or 0xF6D6.
    append_be<std::int32_t>(output, saturating_cast<std::int32_t>(std::round(value * 65'536)));
  }
}

// Each element starts with its four-letter type and four reserved zero bytes.
Bytes begin_element(std::string_view type) {
  Bytes element = to_bytes(type);
  append_zeros(element, 4);
  return element;
}

Bytes description_element(std::string_view text) {
  constexpr std::size_t empty_unicode_and_script_code_texts = 78;
  Bytes element = begin_element("desc");
  // The count includes the final zero byte, so "sRGB" gives 5.
  append_be<std::uint32_t>(element, text.size() + 1);
  append(element, text);
  append_zeros(element, 1 + empty_unicode_and_script_code_texts);
  return element;
}

Bytes text_element(std::string_view text) {
  Bytes element = begin_element("text");
  append(element, text);
  append_zeros(element, 1);
  return element;
}

Bytes xyz_element(const Xyz& color) {
  Bytes element = begin_element("XYZ ");
  append_xyz(element, color);
  return element;
}

Bytes tone_curve_element() {
  constexpr std::uint32_t points = 42;
  Bytes element = begin_element("curv");
  append_be<std::uint32_t>(element, points);
  for (std::uint32_t i = 0; i < points; ++i) {
    const double encoded = i / (points - 1.0);
    // Points 0 and 1 lie on the straight part of the curve: 1/41 is about 0.0244, and divided by
    // 12.92 it is stored as 124. From point 2 on, the power applies, and point 41 gives exactly
    // 65535.
    const double linear = encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
    append_be<std::uint16_t>(element, saturating_cast<std::uint16_t>(std::round(linear * 65'535)));
  }
  return element;
}

Bytes header(std::size_t profile_size) {
  constexpr std::uint32_t version_2_1 = 0x0210'0000;
  constexpr std::array<std::uint16_t, 6> creation_time = {2000, 1, 1, 0, 0, 0};
  Bytes bytes;
  append_be<std::uint32_t>(bytes, profile_size);
  append_zeros(bytes, 4);  // No preferred colour engine.
  append_be<std::uint32_t>(bytes, version_2_1);
  append(bytes, "mntrRGB XYZ ");  // Device class, colour space and connection space.
  for (const std::uint16_t field : creation_time) append_be<std::uint16_t>(bytes, field);
  append(bytes, "acsp");
  append_zeros(bytes, 28);  // No platform, flags or device; the perceptual intent.
  append_xyz(bytes, d50);
  // The fields so far take 80 bytes; the other 48 are zero.
  bytes.resize(header_size);
  return bytes;
}

// One block of data with all the tags that point to it, which lets the three channels share one
// tone curve.
struct Element {
  std::vector<std::string_view> tags;
  Bytes data;
};

}  // namespace

Bytes make_srgb_profile() {
  const std::vector<Element> elements = {{{"desc"}, description_element("sRGB")},
                                         {{"cprt"}, text_element("CC0")},
                                         {{"wtpt"}, xyz_element(media_white)},
                                         {{"rXYZ"}, xyz_element(red)},
                                         {{"gXYZ"}, xyz_element(green)},
                                         {{"bXYZ"}, xyz_element(blue)},
                                         {{"rTRC", "gTRC", "bTRC"}, tone_curve_element()}};
  std::size_t tag_count = 0;
  for (const Element& element : elements) tag_count += element.tags.size();

  Bytes table;
  append_be<std::uint32_t>(table, tag_count);
  // At this point the table holds only its four-byte count. With 9 tags, the data starts at 128 +
  // 4 + 108 = 240.
  const std::size_t data_offset = header_size + table.size() + tag_count * tag_entry_size;
  Bytes data;
  for (const Element& element : elements) {
    for (const std::string_view tag : element.tags) {
      append(table, tag);
      append_be<std::uint32_t>(table, data_offset + data.size());
      // The size is the one without padding: the description is entered with 95 bytes, though the
      // next element starts 96 bytes after it.
      append_be<std::uint32_t>(table, element.data.size());
    }
    append(data, element.data);
    // Elements must start at multiples of four, so the offset for the next one is rounded up here.
    data.resize(4 * ceil_div(data.size(), 4));
  }
  // The header comes last because it states the size of the whole profile, padding included.
  Bytes profile = header(data_offset + data.size());
  append(profile, table);
  append(profile, data);
  return profile;
}

}  // namespace vexa::ocr
