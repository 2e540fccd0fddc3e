/*
 * Compresses an image to a JPEG in memory with libjpeg, row by row. write starts the compressor,
 * feeds it, finishes it, trims the buffer and moves the frame header. The callbacks set in the
 * constructor enlarge the output and report errors, and guarded turns libjpeg's long jumps into a
 * failed Status. One writer makes one file.
 */
#include "ocr/image/jpeg_writer.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

// jpeglib.h needs <cstdio> before it.
#include <jpeglib.h>

namespace vexa::ocr {
namespace {

// libjpeg writes the frame header after the quantisation tables; ours follows the JFIF segment at once.
void move_frame_header_forward(Bytes& file) {
  constexpr std::uint8_t quantization_marker = 0xDB;
  constexpr std::size_t marker_size = 2;
  const auto next = [](Bytes::iterator segment) {
    // The length field counts itself but not the marker: a segment of length 16 spans 18 bytes.
    return segment + marker_size + load_be<std::uint16_t>(&segment[marker_size]);
  };
  const auto tables = next(file.begin() + marker_size);
  auto frame = tables;
  while (frame[1] == quantization_marker) frame = next(frame);
  // Swaps two neighbouring ranges in place, so the file keeps its size: tables, tables, frame
  // becomes frame, tables, tables.
  std::rotate(tables, frame, next(frame));
}

class JpegWriter {
 public:
  JpegWriter() {
    // jpeg_create_compress clears the struct except `err` and `client_data`. These two can
    // therefore be set here, but `dest` only after that call, in start.
    jpeg_.err = jpeg_std_error(&errors_);
    jpeg_.client_data = this;
    // libjpeg does not expect error_exit to return, so it has to jump.
    errors_.error_exit = [](j_common_ptr jpeg) { std::longjmp(writer_of(jpeg).failure_point_, 1); };
    errors_.output_message = [](j_common_ptr) {};
    destination_.init_destination = [](j_compress_ptr jpeg) { writer_of(jpeg).grow(); };
    destination_.empty_output_buffer = [](j_compress_ptr jpeg) { return writer_of(jpeg).grow(); };
    destination_.term_destination = [](j_compress_ptr) {};
  }
  JpegWriter(const JpegWriter&) = delete;
  JpegWriter& operator=(const JpegWriter&) = delete;
  // Works even if start failed early, as libjpeg skips a struct whose memory manager is still
  // null.
  ~JpegWriter() { jpeg_destroy_compress(&jpeg_); }

  Result<Bytes> write(const ImageView& image, int quality, const StopTest& stop) {
    StopPacer pacer(stop);
    TRY(guarded([&] { start(image, quality); }));
    for (std::size_t y = 0; y < image.size.height; ++y) {
      TRY(pacer.advance(image.size.width));
      // libjpeg asks for a mutable row but only reads it.
      auto* row = const_cast<JSAMPROW>(image.row(y).data());
      TRY(guarded([&] { jpeg_write_scanlines(&jpeg_, &row, 1); }));
    }
    TRY(guarded([&] { jpeg_finish_compress(&jpeg_); }));
    // Cuts the unused end of the last step: 70000 bytes written take two steps, 131072, of which
    // 61072 are free.
    file_.resize(file_.size() - destination_.free_in_buffer);
    move_frame_header_forward(file_);
    return std::move(file_);
  }

 private:
  void start(const ImageView& image, int quality) {
    jpeg_create_compress(&jpeg_);
    jpeg_.dest = &destination_;
    jpeg_.image_width = image.size.width;
    jpeg_.image_height = image.size.height;
    jpeg_.input_components = static_cast<int>(bytes_per_pixel(image.layout));
    jpeg_.in_color_space = image.layout == PixelLayout::gray ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&jpeg_);
    jpeg_set_quality(&jpeg_, quality, TRUE);
    jpeg_.JFIF_minor_version = 2;
    // The defaults for colour sample luma 2 by 2, which would halve the chroma. This must follow
    // jpeg_set_defaults, which would overwrite it.
    jpeg_.comp_info[0].h_samp_factor = jpeg_.comp_info[0].v_samp_factor = 1;
    jpeg_start_compress(&jpeg_, TRUE);
  }

  boolean grow() {
    constexpr std::size_t step = 1 << 16;
    file_.resize(file_.size() + step);
    // The resize may move the buffer, so the write position is taken anew.
    destination_.next_output_byte = &file_[file_.size() - step];
    destination_.free_in_buffer = step;
    return TRUE;
  }

  // libjpeg fails by a long jump, so nothing with a destructor may live in `calls`.
  template <typename Calls>
  Status guarded(const Calls& calls) {
    // Set again for each call, because a jump is valid only while the function that called setjmp
    // is still running.
    if (setjmp(failure_point_) != 0) {
      char message[JMSG_LENGTH_MAX];
      errors_.format_message(reinterpret_cast<j_common_ptr>(&jpeg_), message);
      return fail(message);
    }
    calls();
    return {};
  }

  static JpegWriter& writer_of(j_common_ptr jpeg) { return *static_cast<JpegWriter*>(jpeg->client_data); }
  static JpegWriter& writer_of(j_compress_ptr jpeg) { return *static_cast<JpegWriter*>(jpeg->client_data); }

  Bytes file_;
  std::jmp_buf failure_point_{};
  jpeg_error_mgr errors_{};
  jpeg_destination_mgr destination_{};
  jpeg_compress_struct jpeg_{};
};

}  // namespace

Result<Bytes> write_baseline_jpeg(const ImageView& image, int quality, const StopTest& stop) {
  return JpegWriter().write(image, quality, stop);
}

}  // namespace vexa::ocr
