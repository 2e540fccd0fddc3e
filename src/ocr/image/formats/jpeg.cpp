#include <csetjmp>
#include <cstdio>

// jpeglib.h needs <cstdio> before it, and jerror.h needs jpeglib.h.
#include <jpeglib.h>

#include <jerror.h>

#include "codecs/jpeg/markers.h"
#include "ocr/image/formats/formats.h"

namespace vexa::ocr {
namespace {

enum JfifUnit { dots_per_inch = 1, dots_per_centimetre = 2 };

// Exif data lies in APP1 segments ahead of the first scan (CIPA DC-008); the last orientation wins. The walk,
// like libjpeg's own, only skips from one segment to the next.
ImageOrientation orientation_of(ByteView file) {
  using codecs::jpeg::Marker;
  ImageOrientation orientation = ImageOrientation::top_left;
  ByteReader reader(file);
  while (true) {
    const auto segment = codecs::jpeg::next_segment(reader).value_or(std::nullopt);
    if (!segment || segment->marker == Marker::sos || segment->marker == Marker::eoi) return orientation;
    if (segment->marker == Marker::app1)
      orientation = exif_orientation(segment->payload).value_or(orientation);
  }
}

class JpegFile final : public ImageFile {
 public:
  explicit JpegFile(ByteView bytes) : bytes_(bytes) {
    jpeg_.err = jpeg_std_error(&errors_);
    jpeg_.client_data = this;
    errors_.error_exit = on_error;
    errors_.emit_message = on_message;
    progress_.progress_monitor = on_progress;
  }
  JpegFile(const JpegFile&) = delete;
  JpegFile& operator=(const JpegFile&) = delete;
  ~JpegFile() override { jpeg_destroy_decompress(&jpeg_); }

  Status read_header() {
    TRY(guarded([this] {
      jpeg_create_decompress(&jpeg_);
      jpeg_mem_src(&jpeg_, bytes_.data(), bytes_.size());
      jpeg_read_header(&jpeg_, TRUE);
    }));
    orientation_ = orientation_of(bytes_);
    return {};
  }

  ImageOrientation orientation() const override { return orientation_; }

  ImageSize size() const override { return {jpeg_.image_width, jpeg_.image_height}; }

  std::optional<Density> density() const override {
    if (jpeg_.density_unit != dots_per_inch && jpeg_.density_unit != dots_per_centimetre) return std::nullopt;
    const double factor = jpeg_.density_unit == dots_per_inch ? 1 : centimetres_per_inch;
    return Density{jpeg_.X_density * factor, jpeg_.Y_density * factor};
  }

  Result<Image> decode(const DecodeLimits& limits) override {
    const bool is_gray = jpeg_.out_color_space == JCS_GRAYSCALE;
    const bool is_cmyk = jpeg_.out_color_space == JCS_CMYK;
    if (!is_gray && !is_cmyk && jpeg_.out_color_space != JCS_RGB)
      return fail("unsupported JPEG colour space");
    Image image = TRY(allocate_image(size(), is_gray ? PixelLayout::gray : PixelLayout::rgb, limits));
    Bytes cmyk_row(is_cmyk ? std::size_t{4} * image.size.width : 0);

    // The monitor runs for each row of blocks of each scan: a small file can hold thousands of scans.
    stop_ = limits.stop;
    jpeg_.progress = &progress_;
    TRY(guarded([this] { jpeg_start_decompress(&jpeg_); }));
    for (std::size_t y = 0; y < image.size.height; ++y) {
      JSAMPROW row = is_cmyk ? cmyk_row.data() : image.row(y).data();
      TRY(guarded([&] { jpeg_read_scanlines(&jpeg_, &row, 1); }));
      if (is_cmyk) convert_cmyk(cmyk_row, image.row(y));
    }
    return image;
  }

 private:
  // Files with an Adobe marker store their inks inverted.
  void convert_cmyk(ByteView cmyk, MutableByteView rgb) const {
    const unsigned to_light = jpeg_.saw_Adobe_marker ? 0 : 255;
    for (std::size_t x = 0; x < cmyk.size() / 4; ++x) {
      for (std::size_t channel = 0; channel < 3; ++channel) {
        rgb[3 * x + channel] = light_through(cmyk[4 * x + channel] ^ to_light, cmyk[4 * x + 3] ^ to_light);
      }
    }
  }

  // libjpeg fails by a long jump, so nothing with a destructor may live in `calls` or in the callbacks.
  template <typename Calls>
  Status guarded(const Calls& calls) {
    if (setjmp(failure_point_) != 0) return fail(error_);
    calls();
    return {};
  }

  static JpegFile& file_of(j_common_ptr jpeg) { return *static_cast<JpegFile*>(jpeg->client_data); }

  [[noreturn]] static void on_error(j_common_ptr jpeg) {
    char message[JMSG_LENGTH_MAX];
    jpeg->err->format_message(jpeg, message);
    file_of(jpeg).error_ = message;
    std::longjmp(file_of(jpeg).failure_point_, 1);
  }

  // libjpeg only warns when a scan's data runs out, and fills in the rest of the page with gray. A file that
  // lacks nothing but its end marker is whole.
  static void on_message(j_common_ptr jpeg, int /*level*/) {
    JpegFile& file = file_of(jpeg);
    if (jpeg->err->msg_code == JWRN_JPEG_EOF) file.read_past_end_ = true;
    if (jpeg->err->msg_code == JWRN_HIT_MARKER && file.read_past_end_) {
      file.error_ = truncated_image;
      std::longjmp(file.failure_point_, 1);
    }
  }

  static void on_progress(j_common_ptr jpeg) {
    if (file_of(jpeg).must_stop()) std::longjmp(file_of(jpeg).failure_point_, 1);
  }

  bool must_stop() {
    const Status status = stop_();
    if (!status) error_ = status.error().message;
    return !status;
  }

  ByteView bytes_;
  ImageOrientation orientation_ = ImageOrientation::top_left;
  StopTest stop_;
  std::string error_;
  bool read_past_end_ = false;
  std::jmp_buf failure_point_{};
  jpeg_error_mgr errors_{};
  jpeg_progress_mgr progress_{};
  jpeg_decompress_struct jpeg_{};
};

}  // namespace

Result<std::unique_ptr<ImageFile>> open_jpeg(ByteView bytes) { return open_as<JpegFile>(bytes); }

}  // namespace vexa::ocr
