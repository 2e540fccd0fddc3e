/*
 * Builds a TIFF of one or more gray pages in a single growing buffer, in which every offset is a
 * position from its start. Each page appends its compressed rows, then its value arrays, then its
 * directory. The directory's offset is then stored in the link left open by the header or by the
 * page before.
 */
#include "ocr/image/gray_tiff_writer.h"

#include <tiff.h>

#include "codecs/packbits.h"

namespace vexa::ocr {
namespace {

// The header's link follows two bytes of byte order and two of version.
constexpr std::size_t first_directory_link = 4;

struct Entry {
  std::uint16_t tag;
  TIFFDataType type;
  std::uint64_t value;  // Or the offset of the values, when they take more than four bytes.
  std::uint32_t count = 1;
};

// Returns what the entry holds for them.
std::uint64_t append_longs(Bytes& file, const std::vector<std::uint64_t>& values) {
  // A single value fits in the entry itself, as for a page with one row; more are appended, and
  // the entry holds their offset.
  if (values.size() == 1) return values.front();
  const std::size_t offset = file.size();
  for (const std::uint64_t value : values) append_le<std::uint32_t>(file, value);
  return offset;
}

// Returns the offset of the page's directory, which is written last and ends in its link to the next one.
Result<std::size_t> append_page(Bytes& file, const ImageView& page, StopPacer& pacer) {
  std::vector<std::uint64_t> offsets;
  std::vector<std::uint64_t> lengths;
  for (std::size_t y = 0; y < page.size.height; ++y) {
    TRY(pacer.advance(page.size.width));
    offsets.push_back(file.size());
    codecs::append_packbits(file, page.row(y));
    lengths.push_back(file.size() - offsets.back());
  }
  file.resize(file.size() + file.size() % 2);  // Values and directories start on a word boundary.
  // Numerator and denominator of 1/1, shared by both resolutions.
  const std::uint64_t one_to_one = append_longs(file, {1, 1});
  // TIFF wants entries in ascending order of tag. The initialisers also append the strip arrays,
  // so the directory's offset can be taken only after this list.
  const Entry entries[] = {
      {TIFFTAG_IMAGEWIDTH, TIFF_LONG, page.size.width},
      {TIFFTAG_IMAGELENGTH, TIFF_LONG, page.size.height},
      {TIFFTAG_BITSPERSAMPLE, TIFF_SHORT, 8},
      {TIFFTAG_COMPRESSION, TIFF_SHORT, COMPRESSION_PACKBITS},
      {TIFFTAG_PHOTOMETRIC, TIFF_SHORT, PHOTOMETRIC_MINISBLACK},
      {TIFFTAG_STRIPOFFSETS, TIFF_LONG, append_longs(file, offsets), page.size.height},
      {TIFFTAG_SAMPLESPERPIXEL, TIFF_SHORT, 1},
      {TIFFTAG_ROWSPERSTRIP, TIFF_LONG, 1},
      {TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, append_longs(file, lengths), page.size.height},
      {TIFFTAG_XRESOLUTION, TIFF_RATIONAL, one_to_one},
      {TIFFTAG_YRESOLUTION, TIFF_RATIONAL, one_to_one},
      {TIFFTAG_RESOLUTIONUNIT, TIFF_SHORT, RESUNIT_NONE},
      {TIFFTAG_PREDICTOR, TIFF_SHORT, PREDICTOR_NONE},
  };
  const std::size_t directory = file.size();
  append_le<std::uint16_t>(file, std::size(entries));
  for (const Entry& entry : entries) {
    append_le<std::uint16_t>(file, entry.tag);
    append_le<std::uint16_t>(file, entry.type);
    append_le<std::uint32_t>(file, entry.count);
    // In little-endian order a short written as four bytes has its value in the first two, where
    // readers look for it.
    append_le<std::uint32_t>(file, entry.value);
  }
  // Zero marks the last directory until another page replaces it.
  append_le<std::uint32_t>(file, 0);
  return directory;
}

}  // namespace

Result<Bytes> encode_gray_tiff(std::span<const Image> pages, const StopTest& stop) {
  Bytes file = {'I', 'I', TIFF_VERSION_CLASSIC, 0, 0, 0, 0, 0};
  std::size_t link = first_directory_link;
  StopPacer pacer(stop);
  for (const Image& page : pages) {
    const std::size_t directory = TRY(append_page(file, page.view(), pacer));
    // Offsets have 32 bits; in a larger file they would be cut off, so the whole result is
    // dropped.
    if (!std::in_range<std::uint32_t>(file.size())) return fail("TIFF file too large");
    store_le<std::uint32_t>(&file[link], directory);
    // The link is the last thing that append_page wrote.
    link = file.size() - sizeof(std::uint32_t);
  }
  return file;
}

}  // namespace vexa::ocr
