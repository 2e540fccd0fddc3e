// The system's TIFF library, as a judge.
#pragma once

#include <tiffio.h>

#include <memory>
#include <string>

#include "base/bytes.h"

namespace vexa::test {

using TiffFile = std::unique_ptr<TIFF, decltype(&TIFFClose)>;

// "c" keeps the library from cutting a long strip into short ones.
inline TiffFile open_tiff(const std::string& path, const char* mode = "rc") {
  return {TIFFOpen(path.c_str(), mode), TIFFClose};
}

// Writes packed one-bit rows as a file of one strip, and returns the strip.
inline Bytes strip_by_libtiff(const std::string& path, Bytes rows, std::uint32_t columns, int compression,
                              std::uint32_t group3_options = 0) {
  TiffFile file = open_tiff(path, "w");
  const std::uint32_t height = rows.size() / ((columns + 7) / 8);
  TIFFSetField(file.get(), TIFFTAG_IMAGEWIDTH, columns);
  TIFFSetField(file.get(), TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(file.get(), TIFFTAG_ROWSPERSTRIP, height);
  TIFFSetField(file.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(file.get(), TIFFTAG_COMPRESSION, compression);
  if (compression == COMPRESSION_CCITTFAX3) TIFFSetField(file.get(), TIFFTAG_GROUP3OPTIONS, group3_options);
  TIFFWriteEncodedStrip(file.get(), 0, rows.data(), std::ssize(rows));
  file.reset();

  file = open_tiff(path);
  Bytes strip(TIFFRawStripSize(file.get(), 0));
  TIFFReadRawStrip(file.get(), 0, strip.data(), std::ssize(strip));
  return strip;
}

// The samples of the first strip; empty if they cannot be read.
inline Bytes samples_by_libtiff(TIFF* file) {
  Bytes samples(TIFFStripSize(file));
  if (TIFFReadEncodedStrip(file, 0, samples.data(), -1) != std::ssize(samples)) samples.clear();
  return samples;
}

}  // namespace vexa::test
