/*
 * Decodes a still WebP picture, or the first frame of an animation, onto an image of the canvas
 * size. The header must be read first, because size, orientation and decoding rely on the features
 * it stores. The decoder writes straight into the image's pixels and gets the data in steps, with
 * the stop test run before each.
 */
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>

#include "base/byte_reader.h"
#include "ocr/image/formats/formats.h"

namespace vexa::ocr {
namespace {

// libwebp has no progress callback, so it is fed this much at a time.
constexpr std::size_t feed_bytes = 64 << 10;

// One picture, and where it lies on the canvas.
struct Frame {
  ByteView data;
  std::size_t x = 0;
  std::size_t y = 0;
  ImageSize size;
};

// A decoder still suspended when the data has run out means a truncated file, so that status is an
// error here.
Failure describe(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY: return fail(allocation_limit_exceeded);
    case VP8_STATUS_SUSPENDED:
    case VP8_STATUS_NOT_ENOUGH_DATA: return fail(truncated_image);
    case VP8_STATUS_UNSUPPORTED_FEATURE: return fail("unsupported WebP feature");
    default: return fail("corrupt WebP data");
  }
}

// From an EXIF chunk of the RIFF container. Chunks follow the 12 bytes of the file header, each a name, a
// little-endian size and data padded to an even length.
ImageOrientation orientation_of(ByteView file) {
  ByteReader reader(file);
  if (!reader.skip(12)) return ImageOrientation::top_left;
  // Eight bytes are a chunk's name and size, so neither read below can fail.
  while (reader.remaining() >= 8) {
    const std::string_view name = as_text(*reader.bytes(4));
    const std::uint32_t size = *reader.le<std::uint32_t>();
    const Result<ByteView> data = reader.bytes(size);
    // A chunk that claims more than the file holds ends the search, and the default orientation
    // applies.
    if (!data) break;
    if (name == "EXIF") return exif_orientation(*data).value_or(ImageOrientation::top_left);
    // A chunk of 5 bytes takes up 6; without this skip the next name would be read one byte early.
    if (size % 2 != 0 && !reader.skip(1)) break;
  }
  return ImageOrientation::top_left;
}

class WebpFile final : public ImageFile {
 public:
  explicit WebpFile(ByteView bytes) : bytes_(bytes) {}

  Status read_header() {
    const VP8StatusCode status = WebPGetFeatures(bytes_.data(), bytes_.size(), &features_);
    if (status != VP8_STATUS_OK) return describe(status);
    orientation_ = orientation_of(bytes_);
    return {};
  }

  ImageSize size() const override {
    return {static_cast<std::uint32_t>(features_.width), static_cast<std::uint32_t>(features_.height)};
  }

  ImageOrientation orientation() const override { return orientation_; }

  Result<Image> decode(const DecodeLimits& limits) override {
    // A still image is fed as the whole file, container included; an animation gives only the data
    // of its first frame.
    const Frame frame = features_.has_animation ? TRY(first_frame()) : Frame{.data = bytes_, .size = size()};
    // A frame smaller than the canvas leaves pixels that the decoder does not write, so the result
    // needs alpha even if the file declares none.
    const bool is_opaque = !features_.has_alpha && frame.size == size();
    Image image = TRY(allocate_image(size(), is_opaque ? PixelLayout::rgb : PixelLayout::rgba, limits));

    // Starts at the frame's top left pixel but keeps the canvas's row length. On an RGBA canvas
    // 100 pixels wide, a frame at x = 10, y = 2 starts at byte 2 * 400 + 40 = 840.
    const MutableByteView area =
        MutableByteView(image.pixels)
            .subspan(frame.y * image.view().row_bytes() + frame.x * bytes_per_pixel(image.layout));
    const std::unique_ptr<WebPIDecoder, decltype(&WebPIDelete)> decoder(
        WebPINewRGB(is_opaque ? MODE_RGB : MODE_RGBA, area.data(), area.size(),
                    static_cast<int>(image.view().row_bytes())),
        WebPIDelete);
    if (!decoder) return fail(allocation_limit_exceeded);

    VP8StatusCode status = VP8_STATUS_SUSPENDED;
    for (std::size_t fed = 0; status == VP8_STATUS_SUSPENDED && fed < frame.data.size();) {
      TRY(limits.stop());
      // WebPIUpdate wants the data from its start each time, so the length grows: 150000 bytes are
      // passed as 65536, 131072 and 150000.
      fed = std::min(fed + feed_bytes, frame.data.size());
      status = WebPIUpdate(decoder.get(), frame.data.data(), fed);
    }
    if (status != VP8_STATUS_OK) return describe(status);
    return image;
  }

 private:
  // The demuxer has checked that the frame lies within the canvas.
  Result<Frame> first_frame() const {
    const WebPData data{bytes_.data(), bytes_.size()};
    const std::unique_ptr<WebPDemuxer, decltype(&WebPDemuxDelete)> demuxer(WebPDemux(&data), WebPDemuxDelete);
    WebPIterator first;
    // Frames are numbered from 1; 0 would ask for the last one.
    if (!demuxer || !WebPDemuxGetFrame(demuxer.get(), 1, &first)) return fail("corrupt WebP animation");
    const Frame frame{{first.fragment.bytes, first.fragment.size},
                      static_cast<std::size_t>(first.x_offset),
                      static_cast<std::size_t>(first.y_offset),
                      {static_cast<std::uint32_t>(first.width), static_cast<std::uint32_t>(first.height)}};
    // The fragment points into bytes_, so the frame's data stays valid after the iterator and the
    // demuxer are gone.
    WebPDemuxReleaseIterator(&first);
    return frame;
  }

  ByteView bytes_;
  ImageOrientation orientation_ = ImageOrientation::top_left;
  WebPBitstreamFeatures features_{};
};

}  // namespace

Result<std::unique_ptr<ImageFile>> open_webp(ByteView bytes) { return open_as<WebpFile>(bytes); }

}  // namespace vexa::ocr
