// Image files written by the system's libraries. A test that includes this links PNG, JPEG, TIFF and WebP.
#pragma once

#include <png.h>
#include <tiffio.h>
#include <webp/encode.h>

#include <cstdio>
#include <functional>

// jpeglib.h needs <cstdio> before it.
#include <jpeglib.h>

#include "ocr/image/image.h"
#include "support/host.h"

namespace vexa::test {

// One image for encode_png. add_chunks runs once the header is set and before anything is written,
// so it can set the palette, transparency, resolution and the like through libpng's setters.
struct PngSpec {
  ocr::ImageSize size;
  int color_type = PNG_COLOR_TYPE_GRAY;
  int bit_depth = 8;
  bool interlaced = false;
  std::function<void(png_structp, png_infop)> add_chunks = [](png_structp, png_infop) {};
};

// Takes the samples row after row, each row filled up to a whole byte: at 1 bit per grey pixel, a
// width of 10 takes 2 bytes. They come by value because libpng wants pointers to mutable rows.
inline Bytes encode_png(const PngSpec& spec, Bytes samples) {
  Bytes file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // The writer appends to `file`, which libpng hands back as its io pointer. The empty flush
  // function matters: with a null one libpng would use its default, which treats that pointer as a
  // FILE*.
  png_set_write_fn(
      png, &file,
      [](png_structp self, png_bytep data, std::size_t size) {
        append(*static_cast<Bytes*>(png_get_io_ptr(self)), ByteView(data, size));
      },
      [](png_structp) {});
  // The bool serves as libpng's interlace method, 0 for none and 1 for Adam7. For Adam7,
  // png_write_image makes the passes itself, so the rows are those of the whole image either way.
  png_set_IHDR(png, info, spec.size.width, spec.size.height, spec.bit_depth, spec.color_type, spec.interlaced,
               0, 0);
  spec.add_chunks(png, info);
  png_write_info(png, info);
  std::vector<png_bytep> rows;
  for (std::size_t y = 0; y < spec.size.height; ++y)
    rows.push_back(&samples[y * png_get_rowbytes(png, info)]);
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return file;
}

// An RGBA view is taken as CMYK.
inline Bytes encode_jpeg(const ocr::ImageView& image,
                         const std::function<void(j_compress_ptr)>& adjust = {}) {
  jpeg_error_mgr errors{};
  // The error manager has to be in place before jpeg_create_compress, which can already report
  // errors.
  jpeg_compress_struct jpeg{.err = jpeg_std_error(&errors)};
  jpeg_create_compress(&jpeg);
  unsigned char* buffer = nullptr;
  unsigned long length = 0;
  jpeg_mem_dest(&jpeg, &buffer, &length);
  jpeg.image_width = image.size.width;
  jpeg.image_height = image.size.height;
  jpeg.input_components = static_cast<int>(bytes_per_pixel(image.layout));
  jpeg.in_color_space = jpeg.input_components == 1   ? JCS_GRAYSCALE
                        : jpeg.input_components == 3 ? JCS_RGB
                                                     : JCS_CMYK;
  // The defaults follow from in_color_space, so that is set first. Quality and `adjust` come
  // afterwards, or the defaults would overwrite them, and before jpeg_start_compress, which fixes
  // the parameters.
  jpeg_set_defaults(&jpeg);
  jpeg_set_quality(&jpeg, 95, TRUE);
  if (adjust) adjust(&jpeg);
  jpeg_start_compress(&jpeg, TRUE);
  for (std::size_t y = 0; y < image.size.height; ++y) {
    // libjpeg asks for mutable rows but only reads them when compressing.
    auto* row = const_cast<JSAMPROW>(image.row(y).data());
    jpeg_write_scanlines(&jpeg, &row, 1);
  }
  // Finishing stores the final address and length in `buffer` and `length`; until then they may be
  // out of date, as the buffer moves when it grows. It comes from malloc and survives
  // jpeg_destroy_compress, hence the std::free below.
  jpeg_finish_compress(&jpeg);
  jpeg_destroy_compress(&jpeg);
  const Bytes file(buffer, buffer + length);
  std::free(buffer);
  return file;
}

// Lossless, from RGB or RGBA.
inline Bytes encode_webp(const ocr::ImageView& image) {
  std::uint8_t* buffer = nullptr;
  // The two functions differ in the bytes they read per pixel, 3 or 4, so any layout other than
  // rgb must have 4.
  const auto encode = image.layout == ocr::PixelLayout::rgb ? WebPEncodeLosslessRGB : WebPEncodeLosslessRGBA;
  const std::size_t length =
      encode(image.pixels.data(), image.size.width, image.size.height, image.row_bytes(), &buffer);
  const Bytes file(buffer, buffer + length);
  WebPFree(buffer);
  return file;
}

// One directory of the file. add_tags can set further tags or override those that encode_tiff sets
// from the other fields.
struct TiffPage {
  ocr::ImageSize size;
  int photometric = PHOTOMETRIC_MINISBLACK;
  int samples_per_pixel = 1;
  int bits = 8;
  std::vector<Bytes> blocks;  // The strips or tiles, not compressed.
  std::function<void(TIFF*)> add_tags = [](TIFF*) {};
};

// Writes to a scratch file and reads it back after TIFFClose, which completes it; the directory
// goes when the function returns. Samples wider than a byte are given in the machine's own order,
// and libtiff swaps them, in place, for a file of the other order. That is why the pages are
// mutable copies.
inline Bytes encode_tiff(std::vector<TiffPage> pages, bool big_endian = false) {
  const ScratchDirectory scratch;
  const std::string path = scratch.path("image.tif");
  TIFF* const tiff = TIFFOpen(path.c_str(), big_endian ? "wb" : "wl");
  for (TiffPage& page : pages) {
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page.size.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, page.size.height);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, page.photometric);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, page.samples_per_pixel);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, page.bits);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Must come before the choice below: a page counts as tiled only once add_tags has set the
    // tile size.
    page.add_tags(tiff);
    const auto write = TIFFIsTiled(tiff) ? TIFFWriteEncodedTile : TIFFWriteEncodedStrip;
    for (std::size_t i = 0; i < page.blocks.size(); ++i)
      write(tiff, i, page.blocks[i].data(), page.blocks[i].size());
    // Ends this page and starts an empty directory, so no tag carries over to the next page.
    TIFFWriteDirectory(tiff);
  }
  TIFFClose(tiff);
  return read_file(path);
}

// The fields of a BMP header that tests vary. A negative height, which marks rows stored from the
// top down, is written as its two's complement: -2 becomes 0xFFFFFFFE.
struct BmpSpec {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint16_t bits = 24;
  std::uint32_t compression = 0;
  std::int32_t pixels_per_metre = 0;
  std::vector<std::uint32_t> table;  // The palette, or the masks.
};

// `rows` are as the file stores them, padding included.
inline Bytes encode_bmp(const BmpSpec& spec, const Bytes& rows) {
  // The pixels follow 14 bytes of file header, 40 of info header and 4 for each table entry: a
  // palette of 2 colours puts them at 62.
  const std::uint32_t offset = 54 + 4 * spec.table.size();
  // Only a palette is counted; masks are written to the same place but leave the count at 0.
  const std::uint32_t colors = spec.bits <= 8 ? spec.table.size() : 0;
  Bytes file = to_bytes("BM");
  // Thirteen fields of 4 bytes, which with "BM" make the 54 bytes. `bits << 16 | 1` packs two
  // 16-bit fields, the single plane and the depth: 24 gives 0x00180001, stored as 01 00 18 00.
  for (const std::int64_t field : std::initializer_list<std::int64_t>{
           offset + std::ssize(rows), 0, offset, 40, spec.width, spec.height, spec.bits << 16 | 1,
           spec.compression, 0, spec.pixels_per_metre, spec.pixels_per_metre, colors, 0}) {
    append_le<std::uint32_t>(file, field);
  }
  for (const std::uint32_t entry : spec.table) append_le<std::uint32_t>(file, entry);
  append(file, rows);
  return file;
}

}  // namespace vexa::test
