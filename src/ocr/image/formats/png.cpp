#include <png.h>

#include <algorithm>
#include <csetjmp>

#include "ocr/image/formats/formats.h"

namespace vexa::ocr {
namespace {

class PngFile final : public ImageFile {
 public:
  explicit PngFile(ByteView bytes)
      : unread_(bytes),
        png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, this, on_error, [](png_structp, const char*) {})),
        info_(png_create_info_struct(png_)) {}
  PngFile(const PngFile&) = delete;
  PngFile& operator=(const PngFile&) = delete;
  ~PngFile() override { png_destroy_read_struct(&png_, &info_, nullptr); }

  Status read_header() {
    if (info_ == nullptr) return fail(allocation_limit_exceeded);
    return guarded([this] {
      png_set_read_fn(png_, this, on_read);
      png_set_user_limits(png_, PNG_UINT_31_MAX, PNG_UINT_31_MAX);  // The caller bounds the pixels.
      // Texts and profiles may be compression bombs, and we use none of them. Exif data is stored as it is.
      // libpng 1.6 only warns of an eXIf chunk over its 8 MB chunk limit and reads all of it: into two heap
      // copies for a moment, and one until the file is closed, none charged to a budget. Only the size of the
      // input bounds it.
      png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
      png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_AS_DEFAULT, as_bytes("pHYs").data(), 1);
      png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_AS_DEFAULT, as_bytes("eXIf").data(), 1);
      png_read_info(png_, info_);
    });
  }

  ImageSize size() const override {
    return {png_get_image_width(png_, info_), png_get_image_height(png_, info_)};
  }

  std::optional<Density> density() const override {
    png_uint_32 x = 0;
    png_uint_32 y = 0;
    int unit = PNG_RESOLUTION_UNKNOWN;
    png_get_pHYs(png_, info_, &x, &y, &unit);
    if (unit != PNG_RESOLUTION_METER) return std::nullopt;
    return Density{x * metres_per_inch, y * metres_per_inch};
  }

  // From an eXIf chunk ahead of the image data.
  ImageOrientation orientation() const override {
    png_uint_32 length = 0;
    png_bytep exif = nullptr;
    if (png_get_eXIf_1(png_, info_, &length, &exif) == 0) return ImageOrientation::top_left;
    return exif_orientation({exif, length}).value_or(ImageOrientation::top_left);
  }

  Result<Image> decode(const DecodeLimits& limits) override {
    Image image = TRY(allocate_image(size(), layout(), limits));
    pacer_ = StopPacer(limits.stop);
    int passes = 0;
    TRY(guarded([&] {
      png_set_expand(png_);
      png_set_scale_16(png_);
      if (image.layout == PixelLayout::rgba) png_set_gray_to_rgb(png_);
      passes = png_set_interlace_handling(png_);
      png_read_update_info(png_, info_);
    }));
    if (png_get_rowbytes(png_, info_) != image.view().row_bytes())
      return fail("unsupported PNG pixel layout");
    for (int pass = 0; pass < passes; ++pass) {
      for (std::size_t y = 0; y < image.size.height; ++y) {
        TRY(pacer_.advance(image.size.width));
        TRY(guarded([&] { png_read_row(png_, image.row(y).data(), nullptr); }));
      }
    }
    return image;
  }

 private:
  PixelLayout layout() const {
    const int type = png_get_color_type(png_, info_);
    if ((type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png_, info_, PNG_INFO_tRNS) != 0) {
      return PixelLayout::rgba;
    }
    return (type & PNG_COLOR_MASK_COLOR) != 0 ? PixelLayout::rgb : PixelLayout::gray;
  }

  // libpng fails by a long jump, so nothing with a destructor may live in `calls` or in the callbacks.
  template <typename Calls>
  Status guarded(const Calls& calls) {
    if (setjmp(png_jmpbuf(png_)) != 0) return fail(error_);
    calls();
    return {};
  }

  [[noreturn]] static void on_error(png_structp png, const char* message) {
    static_cast<PngFile*>(png_get_error_ptr(png))->error_ = message;
    png_longjmp(png, 1);
  }

  static void on_read(png_structp png, png_bytep destination, std::size_t count) {
    if (!static_cast<PngFile*>(png_get_io_ptr(png))->read({destination, count})) png_longjmp(png, 1);
  }

  bool read(MutableByteView destination) {
    const Status status =
        destination.size() > unread_.size() ? fail(truncated_image) : pacer_.advance(destination.size());
    if (!status) {
      error_ = status.error().message;
      return false;
    }
    std::ranges::copy(unread_.first(destination.size()), destination.begin());
    unread_ = unread_.subspan(destination.size());
    return true;
  }

  ByteView unread_;
  StopPacer pacer_{StopTest()};
  std::string error_;
  png_structp png_;
  png_infop info_;
};

}  // namespace

Result<std::unique_ptr<ImageFile>> open_png(ByteView bytes) { return open_as<PngFile>(bytes); }

}  // namespace vexa::ocr
