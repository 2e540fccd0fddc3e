/*
 * Splits JPEG data into marker segments, each read moving the caller's ByteReader on, so that
 * repeated calls to next_segment walk the data.
 */
#include "codecs/jpeg/markers.h"

namespace vexa::codecs::jpeg {
namespace {

// A stuffed zero, TEM, the restart markers, SOI and EOI.
bool stands_alone(Marker marker) {
  return static_cast<std::uint8_t>(marker) <= 1 || (marker >= Marker::rst0 && marker <= Marker::eoi);
}

}  // namespace

bool has_signature(ByteView data) { return as_text(data).starts_with("\xFF\xD8"); }

Result<Marker> read_marker_code(ByteReader& reader) {
  TRY(reader.skip(as_text(reader.rest()).find_first_not_of('\xFF')));
  return static_cast<Marker>(TRY(reader.byte()));
}

Result<std::optional<Segment>> next_segment(ByteReader& reader) {
  const std::size_t stray = as_text(reader.rest()).find('\xFF');
  if (stray == std::string_view::npos) return std::nullopt;
  // Drops the 0xFF as well, since read_marker_code starts after it.
  TRY(reader.skip(stray + 1));
  const Marker marker = TRY(read_marker_code(reader));
  if (stands_alone(marker)) return Segment{marker, {}};
  const std::uint16_t length = TRY(reader.be<std::uint16_t>());
  // The length counts its own two bytes, so 2 means an empty payload and less would make the
  // subtraction below negative.
  if (length < 2) return fail("Invalid JPEG segment length");
  return Segment{marker, TRY(reader.bytes(length - 2))};
}

}  // namespace vexa::codecs::jpeg
