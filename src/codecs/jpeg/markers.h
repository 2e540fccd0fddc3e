// The marker syntax of ITU-T T.81, Annex B.
#pragma once

#include <optional>

#include "base/byte_reader.h"

namespace vexa::codecs::jpeg {

enum class Marker : std::uint8_t {
  sof0 = 0xC0,
  sof1 = 0xC1,
  sof2 = 0xC2,
  dht = 0xC4,
  rst0 = 0xD0,
  soi = 0xD8,
  eoi = 0xD9,
  sos = 0xDA,
  dqt = 0xDB,
  dri = 0xDD,
  app0 = 0xE0,
  app1 = 0xE1,
  app14 = 0xEE,
};

inline constexpr std::string_view truncated_segment = "Truncated JPEG segment";
inline constexpr std::string_view jfif_identifier{"JFIF\0", 5};
inline constexpr std::string_view adobe_identifier = "Adobe";

struct Segment {
  Marker marker;
  ByteView payload;  // Empty for the markers that stand alone.
};

bool has_signature(ByteView data);

// Reads the code of the marker whose first 0xFF has just been read, past any fill bytes.
Result<Marker> read_marker_code(ByteReader& reader);

// Skips stray bytes, and so entropy-coded data too. Nothing when the data ends before another 0xFF.
Result<std::optional<Segment>> next_segment(ByteReader& reader);

}  // namespace vexa::codecs::jpeg
