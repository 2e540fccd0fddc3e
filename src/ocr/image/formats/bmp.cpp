// Windows bitmaps with a core header or an information header of any version.
#include <algorithm>
#include <array>
#include <bit>

#include "base/byte_reader.h"
#include "ocr/image/formats/formats.h"

namespace vexa::ocr {
namespace {

constexpr std::uint32_t file_header_bytes = 14;
constexpr std::uint32_t core_header_bytes = 12;
constexpr std::uint32_t info_header_bytes = 40;
constexpr std::uint32_t header_with_alpha_mask_bytes = 56;

enum class Compression : std::uint32_t { none = 0, rle8 = 1, rle4 = 2, bit_fields = 3, alpha_bit_fields = 6 };
enum RunLengthEscape : std::uint8_t { end_of_line = 0, end_of_bitmap = 1, move_pen = 2 };

// Element `index` of values that are packed from the most significant bit.
std::uint8_t packed_value(ByteView bytes, std::size_t index, unsigned bits) {
  // Valid for 1, 2, 4 or 8 bits, where no value crosses a byte. With 4 bits and the byte 0xA7,
  // index 0 is shifted by 4 and gives 10; index 1 is shifted by 0 and gives 7.
  return bytes[index * bits / 8] >> (8 - bits - index * bits % 8) & ((1U << bits) - 1);
}

std::uint8_t masked_sample(std::uint32_t pixel, std::uint32_t mask) {
  // An empty mask has 32 trailing zeros, and shifting a 32-bit value by 32 is undefined.
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const std::uint32_t value = (pixel & mask) >> shift;
  // The shifted mask is the channel's maximum. For the mask 0x03E0 it is 31, so a stored 16
  // becomes (16 * 255 + 15) / 31 = 132.
  return mask >> shift == 255 ? value : scale_sample(value, mask >> shift);
}

// read_header leaves the reader at the first stored row and decode reads on from there without
// seeking back, so an opened file can be decoded once.
class BmpFile final : public ImageFile {
 public:
  explicit BmpFile(ByteView bytes) : reader_(bytes, truncated_image) {}

  Status read_header() {
    // The pixel offset is the last field of the file header, and the size of the next header
    // follows it.
    TRY(reader_.skip(file_header_bytes - 4));
    const auto pixel_offset = TRY(reader_.le<std::uint32_t>());
    const auto header_bytes = TRY(reader_.le<std::uint32_t>());
    const bool is_core = header_bytes == core_header_bytes;
    if (!is_core && header_bytes < info_header_bytes) return fail("unsupported BMP header");

    // Core headers hold unsigned 16-bit sizes, the others signed 32-bit ones. In 64 bits, the
    // absolute value of a height of -2147483648 is still defined.
    const std::int64_t width = is_core ? TRY(reader_.le<std::uint16_t>()) : TRY(reader_.le<std::int32_t>());
    const std::int64_t height = is_core ? TRY(reader_.le<std::uint16_t>()) : TRY(reader_.le<std::int32_t>());
    if (width < 0) return fail("negative BMP width");
    size_ = {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(std::abs(height))};
    top_down_ = height < 0;
    if (TRY(reader_.le<std::uint16_t>()) != 1) return fail("a BMP file must have one plane");
    bits_ = TRY(reader_.le<std::uint16_t>());

    const std::uint32_t colors = is_core ? 0 : TRY(read_info_fields(header_bytes));
    TRY(check_pixel_format());
    if (is_indexed()) {
      // The palette follows the whole header, of which a long version has fields that were not
      // read.
      TRY(reader_.seek(std::uint64_t{file_header_bytes} + header_bytes));
      TRY(read_palette(colors, is_core ? 3 : 4, pixel_offset));
    }
    return reader_.seek(pixel_offset);
  }

  ImageSize size() const override { return size_; }
  std::optional<Density> density() const override { return density_; }

  Result<Image> decode(const DecodeLimits& limits) override {
    // A 32-bit file without bit fields keeps an alpha mask of 0, so its fourth byte is ignored and
    // the image is RGB.
    Image image = TRY(allocate_image(size_, masks_[3] != 0 ? PixelLayout::rgba : PixelLayout::rgb, limits));
    StopPacer pacer(limits.stop);
    TRY(is_run_length() ? decode_runs(image, pacer) : decode_rows(image, pacer));
    return image;
  }

 private:
  bool is_indexed() const { return bits_ <= 8; }
  bool is_run_length() const {
    return compression_ == Compression::rle8 || compression_ == Compression::rle4;
  }

  // Returns the declared number of palette entries.
  Result<std::uint32_t> read_info_fields(std::uint32_t header_bytes) {
    compression_ = Compression{TRY(reader_.le<std::uint32_t>())};
    TRY(reader_.skip(4));  // The size of the pixel data.
    const auto x_per_metre = TRY(reader_.le<std::int32_t>());
    const auto y_per_metre = TRY(reader_.le<std::int32_t>());
    density_ = Density{x_per_metre * metres_per_inch, y_per_metre * metres_per_inch};
    const auto colors = TRY(reader_.le<std::uint32_t>());
    TRY(reader_.skip(4));  // The number of important colours.

    if (compression_ == Compression::bit_fields || compression_ == Compression::alpha_bit_fields) {
      // The reader now stands 40 bytes into the header. The masks come next in either case: behind
      // a 40-byte header, or as part of a longer one.
      const bool has_alpha =
          compression_ == Compression::alpha_bit_fields || header_bytes >= header_with_alpha_mask_bytes;
      for (std::size_t i = 0; i < (has_alpha ? 4U : 3U); ++i) masks_[i] = TRY(reader_.le<std::uint32_t>());
    } else if (bits_ == 16) {
      // Without masks of its own, a 16-bit pixel has 5 bits per channel and an unused top bit.
      masks_ = {0x7C00, 0x03E0, 0x001F, 0};
    }
    return colors;
  }

  Status check_pixel_format() const {
    if (top_down_ && is_run_length()) return fail("a compressed BMP file cannot be top-down");
    if (!has_valid_bit_count()) return fail("unsupported BMP compression or bit count");
    return {};
  }

  bool has_valid_bit_count() const {
    switch (compression_) {
      // This admits 1, 2, 4, 8, 16, 24 and 32 bits; 0 has no single bit set and is refused.
      case Compression::none: return bits_ == 24 || (std::has_single_bit(bits_) && bits_ <= 32);
      case Compression::rle8: return bits_ == 8;
      case Compression::rle4: return bits_ == 4;
      case Compression::bit_fields:
      case Compression::alpha_bit_fields: return bits_ == 16 || bits_ == 32;
    }
    // Reached by compression numbers outside the enumeration, which read_info_fields casts without
    // a check.
    return false;
  }

  Status read_palette(std::uint32_t colors, std::size_t entry_bytes, std::uint32_t pixel_offset) {
    // At most 8 bits get here, so this bound also keeps the index within the 256 entries of
    // palette_.
    if (colors > 1U << bits_) return fail("BMP palette too large");
    if (colors == 0) colors = 1U << bits_;
    // A file may hold fewer entries than it declares. Reading stops where the pixels begin, and
    // the entries left over stay black.
    for (std::size_t i = 0; i < colors && reader_.position() + entry_bytes <= pixel_offset; ++i) {
      const ByteView bgr = TRY(reader_.bytes(entry_bytes));
      palette_[i] = {bgr[2], bgr[1], bgr[0]};
    }
    return {};
  }

  MutableByteView stored_row(Image& image, std::size_t index) const {
    // Rows are stored from the bottom up unless the height was negative: of 10 rows, stored row 0
    // is then image row 9.
    return image.row(top_down_ ? index : size_.height - 1 - index);
  }

  Status decode_rows(Image& image, StopPacer& pacer) {
    const std::uint64_t row_bytes = ceil_div(std::uint64_t{size_.width} * bits_, 8);
    const std::size_t channels = bytes_per_pixel(image.layout);
    for (std::size_t y = 0; y < size_.height; ++y) {
      TRY(pacer.advance(size_.width));
      // Rows are padded to 4 bytes: 3 pixels of 24 bits take 9 bytes, and -9 modulo 4 is 3 more.
      // Skipping before the next row, not after each one, accepts a file that ends without its
      // last padding.
      if (y > 0) TRY(reader_.skip(-row_bytes % 4));
      const ByteView stored = TRY(reader_.bytes(row_bytes));
      std::uint8_t* out = stored_row(image, y).data();
      for (std::size_t x = 0; x < size_.width; ++x) {
        if (is_indexed()) {
          out = std::ranges::copy(palette_[packed_value(stored, x, bits_)], out).out;
          continue;
        }
        // The bytes are joined with the lowest first, so blue ends up in the low byte of a 24-bit
        // pixel, as the default masks expect.
        std::uint32_t pixel = 0;
        for (std::size_t i = 0; i < bits_ / 8; ++i)
          pixel |= std::uint32_t{stored[x * bits_ / 8 + i]} << 8 * i;
        for (std::size_t i = 0; i < channels; ++i) *out++ = masked_sample(pixel, masks_[i]);
      }
    }
    return {};
  }

  // Pixels that the runs skip are left white, like transparent ones.
  Status decode_runs(Image& image, StopPacer& pacer) {
    std::ranges::fill(image.pixels, 255);
    std::size_t x = 0;
    std::size_t y = 0;
    const auto paint = [&](std::uint8_t index) {
      // Pixels beyond the right edge are dropped, but x still advances. The 3 bytes per pixel hold
      // because run-length files have no alpha mask and so decode to RGB.
      if (x < size_.width) std::ranges::copy(palette_[index], &stored_row(image, y)[3 * x]);
      ++x;
    };
    // The end-of-bitmap escape may be missing once all rows are done. The test also catches a pen
    // that was moved below the image, before anything is painted there.
    while (y < size_.height) {
      const std::uint8_t count = TRY(reader_.byte());
      const std::uint8_t value = TRY(reader_.byte());
      // The extra 1 makes escapes count as work too, so a long series of them still reaches the
      // stop test.
      TRY(pacer.advance(count + 1));
      if (count > 0) {
        // The value byte repeats as a pattern: with 4 bits, a count of 3 and the value 0x12 paint
        // 1, 2, 1. With 8 bits the index is always 0.
        for (std::size_t i = 0; i < count; ++i) paint(packed_value({&value, 1}, i % (8 / bits_), bits_));
      } else if (value == end_of_bitmap) {
        break;
      } else if (value == end_of_line) {
        x = 0;
        ++y;
      } else if (value == move_pen) {
        x += TRY(reader_.byte());
        y += TRY(reader_.byte());
      } else {
        // Literal pixels are padded to 16 bits: 5 pixels of 4 bits are 20 bits, which take 2 units
        // or 4 bytes.
        const ByteView literal = TRY(reader_.bytes(2 * ceil_div(value * bits_, 16)));
        for (std::size_t i = 0; i < value; ++i) paint(packed_value(literal, i, bits_));
      }
    }
    return {};
  }

  ByteReader reader_;
  ImageSize size_;
  std::optional<Density> density_;
  bool top_down_ = false;
  unsigned bits_ = 0;
  Compression compression_ = Compression::none;
  std::array<std::uint32_t, 4> masks_ = {0xFF0000, 0x00FF00, 0x0000FF, 0};  // Red, green, blue, alpha.
  std::array<std::array<std::uint8_t, 3>, 256> palette_{};
};

}  // namespace

Result<std::unique_ptr<ImageFile>> open_bmp(ByteView bytes) { return open_as<BmpFile>(bytes); }

}  // namespace vexa::ocr
