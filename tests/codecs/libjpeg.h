// The system's JPEG library at its defaults, as a judge. Its errors end the program.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>

// This header needs <cstdio> first.
#include <jpeglib.h>

#include "codecs/fixtures.h"

namespace vexa::test {

// `adjust` sees the default settings. With JCS_CMYK the picture's four bytes count as inks.
inline Bytes write_by_libjpeg(const Picture& picture,
                              const std::function<void(jpeg_compress_struct&)>& adjust,
                              J_COLOR_SPACE input = JCS_EXT_RGBA) {
  jpeg_error_mgr errors;
  jpeg_compress_struct jpeg{.err = jpeg_std_error(&errors)};
  jpeg_create_compress(&jpeg);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&jpeg, &buffer, &size);
  jpeg.image_width = picture.width;
  jpeg.image_height = picture.height;
  jpeg.input_components = 4;
  jpeg.in_color_space = input;
  jpeg_set_defaults(&jpeg);
  adjust(jpeg);
  jpeg_start_compress(&jpeg, TRUE);
  for (std::size_t y = 0; y < picture.height; ++y) {
    auto* row = const_cast<std::uint8_t*>(picture.view().row(y).data());
    jpeg_write_scanlines(&jpeg, &row, 1);
  }
  jpeg_finish_compress(&jpeg);
  jpeg_destroy_compress(&jpeg);
  Bytes file(buffer, buffer + size);
  std::free(buffer);
  return file;
}

// Four bytes to a pixel, or nothing if the library had to warn.
inline Bytes read_by_libjpeg(ByteView file) {
  jpeg_error_mgr errors;
  jpeg_decompress_struct jpeg{.err = jpeg_std_error(&errors)};
  jpeg_create_decompress(&jpeg);
  jpeg_mem_src(&jpeg, file.data(), file.size());
  jpeg_read_header(&jpeg, TRUE);
  jpeg.out_color_space = jpeg.num_components == 4 ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(&jpeg);
  Bytes pixels(std::size_t{4} * jpeg.output_width * jpeg.output_height);
  while (jpeg.output_scanline < jpeg.output_height) {
    std::uint8_t* row = &pixels[std::size_t{4} * jpeg.output_width * jpeg.output_scanline];
    jpeg_read_scanlines(&jpeg, &row, 1);
  }
  jpeg_finish_decompress(&jpeg);
  jpeg_destroy_decompress(&jpeg);
  if (errors.num_warnings > 0) pixels.clear();
  return pixels;
}

}  // namespace vexa::test
