#include "codecs/jpeg/header.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/arithmetic.h"
#include "codecs/jpeg/markers.h"

namespace vexa::codecs {
namespace {

constexpr std::string_view invalid_dimensions = "Invalid JPEG dimensions";
constexpr double centimetres_per_inch = 2.54;

std::uint32_t rounded_dpi(double density, bool per_centimetre) {
  return saturating_cast<std::uint32_t>(
      std::round(per_centimetre ? density * centimetres_per_inch : density));
}

void read_jfif(ByteView payload, JpegHeader& header) {
  enum Units { inch = 1, centimetre = 2 };
  if (payload.size() < 12 || !as_text(payload).starts_with(jpeg::jfif_identifier)) return;
  const int units = payload[7];
  const auto density = load_be<std::uint16_t>(&payload[8]);
  if (density != 0 && (units == inch || units == centimetre))
    header.dpi = rounded_dpi(density, units == centimetre);
}

// The TIFF structure in an Exif segment. Callers check that their reads fit.
struct TiffData {
  ByteView bytes;
  bool big_endian;

  bool holds(std::uint64_t offset, std::uint64_t length) const { return offset + length <= bytes.size(); }

  template <typename T>
  T at(std::size_t offset) const {
    return big_endian ? load_be<T>(&bytes[offset]) : load_le<T>(&bytes[offset]);
  }
};

void read_first_directory(const TiffData& tiff, std::size_t start, JpegHeader& header) {
  enum Tag { orientation = 274, x_resolution = 282, resolution_unit = 296 };
  enum Type { short_type = 3, rational_type = 5 };
  enum Unit { inch = 2, centimetre = 3 };
  constexpr std::size_t entry_size = 12;

  double resolution = 0;
  bool per_centimetre = false;
  std::size_t entry = start + 2;
  for (int left = tiff.at<std::uint16_t>(start); left > 0 && tiff.holds(entry, entry_size);
       --left, entry += entry_size) {
    const auto tag = tiff.at<std::uint16_t>(entry);
    const auto type = tiff.at<std::uint16_t>(entry + 2);
    const std::uint32_t value =
        type == short_type ? tiff.at<std::uint16_t>(entry + 8) : tiff.at<std::uint32_t>(entry + 8);
    if (tag == orientation && value >= 1 && value <= 8) header.orientation = value;
    if (tag == resolution_unit && (value == inch || value == centimetre))
      per_centimetre = value == centimetre;
    if (tag == x_resolution && type == rational_type && tiff.holds(value, 8)) {
      const double denominator = tiff.at<std::uint32_t>(value + 4);
      if (denominator != 0) resolution = tiff.at<std::uint32_t>(value) / denominator;
    }
  }
  if (resolution > 0) header.dpi = rounded_dpi(resolution, per_centimetre);
}

void read_exif(ByteView payload, JpegHeader& header) {
  constexpr std::string_view identifier{"Exif\0\0", 6};
  if (as_text(payload).starts_with(identifier)) payload = payload.subspan(identifier.size());
  const TiffData tiff{payload, as_text(payload).starts_with("MM")};
  if (!tiff.big_endian && !as_text(payload).starts_with("II")) return;
  if (!tiff.holds(0, 8) || tiff.at<std::uint16_t>(2) != 42) return;
  const auto directory = tiff.at<std::uint32_t>(4);
  if (tiff.holds(directory, 2)) read_first_directory(tiff, directory, header);
}

Result<JpegHeader> with_frame_size(JpegHeader header, ByteView payload) {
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
    const auto segment = jpeg::next_segment(reader).value_or(std::nullopt);
    if (!segment || segment->marker == eoi) return fail(invalid_dimensions);
    if (segment->marker == app0) read_jfif(segment->payload, header);
    if (segment->marker == app1) read_exif(segment->payload, header);
    if (segment->marker >= sof0 && segment->marker <= sof2) return with_frame_size(header, segment->payload);
  }
}

}  // namespace vexa::codecs
