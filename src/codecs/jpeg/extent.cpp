/*
 * Walks the segments of a JPEG stream to its end-of-image marker; a failed segment yields no
 * length, just like missing data.
 */
#include "codecs/jpeg/extent.h"

#include "codecs/jpeg/markers.h"

namespace vexa::codecs {

std::optional<std::size_t> jpeg_stream_length(ByteView data) {
  if (!jpeg::has_signature(data)) return std::nullopt;
  ByteReader reader(data);
  while (const auto segment = jpeg::next_segment(reader).value_or(std::nullopt)) {
    if (segment->marker == jpeg::Marker::eoi) return reader.position();
  }
  return std::nullopt;
}

}  // namespace vexa::codecs
