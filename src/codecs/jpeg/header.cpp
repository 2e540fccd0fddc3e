/*
 * Gathers the size, channel count, resolution and orientation of a JPEG by walking its segments,
 * without decoding any pixels. The metadata segments write into one JpegHeader, so a later value
 * overrides an earlier one. The frame header ends the walk by supplying the size, and metadata
 * after it is not seen.
 */
#include "codecs/jpeg/header.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/arithmetic.h"
#include "codecs/exif.h"
#include "codecs/jpeg/markers.h"

namespace vexa::codecs {
namespace {

constexpr std::string_view invalid_dimensions = "Invalid JPEG dimensions";
constexpr double centimetres_per_inch = 2.54;

std::uint32_t rounded_dpi(double density, bool per_centimetre) {
  // 118 dots per centimetre are 299.72 per inch and give 300.
  return saturating_cast<std::uint32_t>(
      std::round(per_centimetre ? density * centimetres_per_inch : density));
}

void read_jfif(ByteView payload, JpegHeader& header) {
  enum Units { inch = 1, centimetre = 2 };
  if (payload.size() < 12 || !as_text(payload).starts_with(jpeg::jfif_identifier)) return;
  const int units = payload[7];
  const auto density = load_be<std::uint16_t>(&payload[8]);
  // With another unit the density is a mere aspect ratio, so the default or an earlier value
  // stays.
  if (density != 0 && (units == inch || units == centimetre))
    header.dpi = rounded_dpi(density, units == centimetre);
}

void read_exif_segment(ByteView payload, JpegHeader& header) {
  const ExifFields exif = read_exif(payload);
  if (exif.orientation) header.orientation = exif.orientation;
  if (exif.x_resolution > 0) header.dpi = rounded_dpi(exif.x_resolution, exif.per_centimetre);
}

Result<JpegHeader> with_frame_size(JpegHeader header, ByteView payload) {
  // A payload cut short is filled with zeros: a missing width or height fails below, while a
  // missing channel count passes as 3.
  std::array<std::uint8_t, 6> fields{};
  std::copy_n(payload.begin(), std::min(payload.size(), fields.size()), fields.begin());
  header.height = load_be<std::uint16_t>(&fields[1]);
  header.width = load_be<std::uint16_t>(&fields[3]);
  header.channels = fields[5] == 1 || fields[5] == 4 ? fields[5] : 3;
  if (header.width == 0 || header.height == 0) return fail(invalid_dimensions);
  return header;
}

}  // namespace

Result<JpegHeader> probe_jpeg_header(ByteView data) {
  using enum jpeg::Marker;
  if (!jpeg::has_signature(data)) return fail("Invalid JPEG signature");
  JpegHeader header;
  ByteReader reader(data);
  while (true) {
    // A segment that cannot be read ends the walk just as the end of the data does.
    const auto segment = jpeg::next_segment(reader).value_or(std::nullopt);
    if (!segment || segment->marker == eoi) return fail(invalid_dimensions);
    if (segment->marker == app0) read_jfif(segment->payload, header);
    if (segment->marker == app1) read_exif_segment(segment->payload, header);
    if (segment->marker >= sof0 && segment->marker <= sof2) return with_frame_size(header, segment->payload);
  }
}

}  // namespace vexa::codecs
