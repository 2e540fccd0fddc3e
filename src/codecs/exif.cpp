/*
 * Picks orientation and resolution out of a TIFF structure without copying it. The header gives
 * the byte order and the offset of the first directory, whose entries are then walked once. Each
 * read is preceded by a bounds check, and a bad header gives default fields, while a directory cut
 * short keeps what was found before the cut.
 */
#include "codecs/exif.h"

namespace vexa::codecs {
namespace {

// Callers check that their reads fit.
struct TiffData {
  ByteView bytes;
  bool big_endian;

  // The sum is taken in 64 bits, so a 32-bit offset from the data cannot wrap round and seem to
  // fit.
  bool holds(std::uint64_t offset, std::uint64_t length) const { return offset + length <= bytes.size(); }

  template <typename T>
  T at(std::size_t offset) const {
    return big_endian ? load_be<T>(&bytes[offset]) : load_le<T>(&bytes[offset]);
  }
};

ExifFields read_first_directory(const TiffData& tiff, std::size_t start) {
  enum Tag { orientation = 274, x_resolution = 282, resolution_unit = 296 };
  enum Type { short_type = 3, rational_type = 5 };
  enum Unit { inch = 2, centimetre = 3 };
  constexpr std::size_t entry_size = 12;

  ExifFields fields;
  std::size_t entry = start + 2;
  for (int left = tiff.at<std::uint16_t>(start); left > 0 && tiff.holds(entry, entry_size);
       --left, entry += entry_size) {
    const auto tag = tiff.at<std::uint16_t>(entry);
    const auto type = tiff.at<std::uint16_t>(entry + 2);
    // A short fills only the first two bytes of the four-byte value field. Read as 32 bits, a
    // big-endian 6 would come out as 0x60000.
    const std::uint32_t value =
        type == short_type ? tiff.at<std::uint16_t>(entry + 8) : tiff.at<std::uint32_t>(entry + 8);
    if (tag == orientation && value >= 1 && value <= 8) fields.orientation = value;
    if (tag == resolution_unit && (value == inch || value == centimetre))
      fields.per_centimetre = value == centimetre;
    // A rational's eight bytes do not fit in the entry, so `value` is their offset from the start
    // of the structure.
    if (tag == x_resolution && type == rational_type && tiff.holds(value, 8)) {
      const double denominator = tiff.at<std::uint32_t>(value + 4);
      if (denominator != 0) fields.x_resolution = tiff.at<std::uint32_t>(value) / denominator;
    }
  }
  return fields;
}

}  // namespace

ExifFields read_exif(ByteView data) {
  constexpr std::string_view identifier{"Exif\0\0", 6};
  if (as_text(data).starts_with(identifier)) data = data.subspan(identifier.size());
  const TiffData tiff{data, as_text(data).starts_with("MM")};
  if (!tiff.big_endian && !as_text(data).starts_with("II")) return {};
  if (!tiff.holds(0, 8) || tiff.at<std::uint16_t>(2) != 42) return {};
  const auto directory = tiff.at<std::uint32_t>(4);
  if (!tiff.holds(directory, 2)) return {};
  return read_first_directory(tiff, directory);
}

}  // namespace vexa::codecs
