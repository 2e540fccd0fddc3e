/*
 * Decodes TIFF pages held in memory into 8-bit images, one directory at a time. After the header
 * is read, size, density, orientation and decoding all answer from the directory that libtiff has
 * current, so moving to the next page changes what each of them reports. Decoding goes strip by
 * strip or tile by tile through TiffSamples where it knows the colour model, and otherwise through
 * libtiff's own RGBA converter. Block sizes are checked before any buffer for them is allocated.
 */
#include <algorithm>

#include "ocr/image/formats/formats.h"
#include "ocr/image/formats/tiff_samples.h"
#include "ocr/image/formats/tiff_source.h"

namespace vexa::ocr {
namespace {

// A tile of a usual size may be larger than a small image and its limit.
constexpr std::uint64_t always_allowed_block_bytes = 4 << 20;

// With a limit of 1 MiB, a block of exactly 4194304 bytes still passes and one byte more fails;
// with a limit above 4 MiB, the limit itself decides.
Status check_block_size(std::uint64_t bytes, const DecodeLimits& limits) {
  if (bytes > std::max(limits.max_bytes, always_allowed_block_bytes)) return fail(allocation_limit_exceeded);
  return {};
}

// The strips or tiles into which a page is cut.
struct Blocks {
  bool is_tiled = false;
  ImageSize size;
  std::uint64_t row_bytes = 0;

  // Saturates, so that a product too large for 64 bits fails the size check instead of wrapping
  // round to a small number.
  std::uint64_t bytes() const { return saturating_mul(row_bytes, size.height); }
};

class TiffFile final : public ImageFile {
 public:
  explicit TiffFile(ByteView bytes) : source_(bytes) {}

  Status read_header() { return source_.open(); }

  ImageSize size() const override {
    return {source_.field<std::uint32_t>(TIFFTAG_IMAGEWIDTH),
            source_.field<std::uint32_t>(TIFFTAG_IMAGELENGTH)};
  }

  std::optional<Density> density() const override {
    const auto unit = source_.field<std::uint16_t>(TIFFTAG_RESOLUTIONUNIT);
    const auto x = source_.field<float>(TIFFTAG_XRESOLUTION);
    const auto y = source_.field<float>(TIFFTAG_YRESOLUTION);
    // libtiff gives 0 for an absent tag and for a zero denominator.
    if ((unit != RESUNIT_INCH && unit != RESUNIT_CENTIMETER) || x == 0 || y == 0) return std::nullopt;
    // Samples per centimetre times centimetres per inch gives samples per inch: 118 becomes about
    // 299.7.
    const double factor = unit == RESUNIT_INCH ? 1 : centimetres_per_inch;
    return Density{x * factor, y * factor};
  }

  ImageOrientation orientation() const override {
    return image_orientation(source_.field<std::uint16_t>(TIFFTAG_ORIENTATION))
        .value_or(ImageOrientation::top_left);
  }

  Result<Image> decode(const DecodeLimits& limits) override {
    // That codec takes its size from its own header, heeds no limit, and aborts when it cannot allocate.
    if (source_.field<std::uint16_t>(TIFFTAG_COMPRESSION) == COMPRESSION_JBIG) {
      return fail("JBIG compression in TIFF is not supported");
    }
    // Must come before any pixel is read: decode_with_library has no pacer and can be stopped only
    // through libtiff's reads.
    source_.set_stop_test(limits.stop);
    // Must run before read_blocks: for JPEG YCbCr it switches the codec to RGB output, which
    // changes the row sizes that libtiff reports.
    const std::optional<TiffSamples> samples = TRY(TiffSamples::describe(source_));
    const Blocks blocks = read_blocks();
    // A block without width or height would keep the loops of decode_blocks from advancing, and
    // libtiff reports a row size of 0 when it cannot compute one.
    if (blocks.size.pixel_count() == 0 || blocks.row_bytes == 0) return source_.failure();
    return samples ? decode_blocks(*samples, blocks, limits) : decode_with_library(blocks, limits);
  }

  Result<bool> next_page() override {
    // False means that the pages have ended; a further directory that cannot be read is an error.
    if (TIFFLastDirectory(tiff())) return false;
    if (!TIFFReadDirectory(tiff())) return source_.failure();
    return true;
  }

 private:
  TIFF* tiff() const { return source_.handle(); }

  Blocks read_blocks() const {
    if (TIFFIsTiled(tiff())) {
      const ImageSize tile{source_.field<std::uint32_t>(TIFFTAG_TILEWIDTH),
                           source_.field<std::uint32_t>(TIFFTAG_TILELENGTH)};
      return {.is_tiled = true, .size = tile, .row_bytes = TIFFTileRowSize64(tiff())};
    }
    // The format's default for rows per strip is 4294967295, one strip for the whole page. The
    // minimum turns that into 100 for a page of 100 rows, so the buffer covers only rows that
    // exist.
    const std::uint32_t rows = std::min(source_.field<std::uint32_t>(TIFFTAG_ROWSPERSTRIP), size().height);
    return {.size = {size().width, rows}, .row_bytes = TIFFScanlineSize64(tiff())};
  }

  // Strips span the full width, so x matters only for tiles. The last strip may fill less than the
  // buffer, hence only a negative count is a failure.
  Status read_block(const Blocks& blocks, std::uint32_t x, std::uint32_t y, std::uint16_t plane,
                    Bytes& buffer) {
    const auto length = static_cast<tmsize_t>(buffer.size());
    const tmsize_t read =
        blocks.is_tiled
            ? TIFFReadEncodedTile(tiff(), TIFFComputeTile(tiff(), x, y, 0, plane), buffer.data(), length)
            : TIFFReadEncodedStrip(tiff(), TIFFComputeStrip(tiff(), y, plane), buffer.data(), length);
    if (read < 0) return source_.failure();
    return {};
  }

  Result<Image> decode_blocks(const TiffSamples& samples, const Blocks& blocks, const DecodeLimits& limits) {
    // All planes of a block are in memory together, so three planes of 2 MiB count as 6 MiB.
    TRY(check_block_size(saturating_mul(blocks.bytes(), samples.planes()), limits));
    Image image = TRY(allocate_image(size(), samples.layout(), limits));
    std::vector<Bytes> planes(samples.planes());
    for (Bytes& plane : planes) plane.resize(blocks.bytes());
    std::vector<ByteView> rows(planes.size());
    StopPacer pacer(limits.stop);

    // The counters have 64 bits because adding a block's size near the 32-bit maximum would wrap
    // and the loop would not end.
    for (std::uint64_t top = 0; top < image.size.height; top += blocks.size.height) {
      for (std::uint64_t left = 0; left < image.size.width; left += blocks.size.width) {
        for (std::size_t i = 0; i < planes.size(); ++i) TRY(read_block(blocks, left, top, i, planes[i]));
        TRY(pacer.advance(blocks.bytes()));
        // Tiles at the right and bottom edges are padded to full size. On a page 100 pixels wide
        // with tiles of 64, the second tile gives 36 pixels, while its rows stay blocks.row_bytes
        // apart.
        const std::size_t width = std::min<std::uint64_t>(blocks.size.width, image.size.width - left);
        const std::size_t height = std::min<std::uint64_t>(blocks.size.height, image.size.height - top);
        for (std::size_t y = 0; y < height; ++y) {
          TRY(pacer.advance(width));
          for (std::size_t i = 0; i < planes.size(); ++i) {
            rows[i] = ByteView(planes[i]).subspan(y * blocks.row_bytes, blocks.row_bytes);
          }
          samples.convert_row(rows, width, &image.row(top + y)[left * bytes_per_pixel(image.layout)]);
        }
      }
    }
    return image;
  }

  // For the rare colour models, none of which has alpha.
  Result<Image> decode_with_library(const Blocks& blocks, const DecodeLimits& limits) {
    const auto samples_per_pixel = source_.field<std::uint16_t>(TIFFTAG_SAMPLESPERPIXEL);
    const bool is_planar = source_.field<std::uint16_t>(TIFFTAG_PLANARCONFIG) == PLANARCONFIG_SEPARATE;
    TRY(check_block_size(saturating_mul(blocks.bytes(), is_planar ? samples_per_pixel : 1), limits));
    // The raster takes four bytes a pixel besides the image itself: 24000000 for 2000 by 3000
    // pixels.
    TRY(check_block_size(saturating_mul(size().pixel_count(), sizeof(std::uint32_t)), limits));
    Image image = TRY(allocate_image(size(), PixelLayout::rgb, limits));
    std::vector<std::uint32_t> raster(image.size.pixel_count());
    // Asking for the file's own orientation keeps the rows in stored order, as for every other image.
    const int orientation = source_.field<std::uint16_t>(TIFFTAG_ORIENTATION);
    if (!TIFFReadRGBAImageOriented(tiff(), image.size.width, image.size.height, raster.data(), orientation,
                                   /*stopOnError=*/1)) {
      return source_.failure();
    }
    std::uint8_t* out = image.pixels.data();
    // A raster word packs red, green, blue and alpha; alpha is dropped.
    for (const std::uint32_t pixel : raster) {
      *out++ = TIFFGetR(pixel);
      *out++ = TIFFGetG(pixel);
      *out++ = TIFFGetB(pixel);
    }
    return image;
  }

  TiffSource source_;
};

}  // namespace

Result<std::unique_ptr<ImageFile>> open_tiff(ByteView bytes) { return open_as<TiffFile>(bytes); }

}  // namespace vexa::ocr
