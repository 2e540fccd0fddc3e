/*
 * Lays out a TIFF file as a header, one strip of image data, the values too long for their
 * entries, and the directory. The strip is built first, because its size goes into the directory.
 * Pixels become rows of samples, which are then coded, except that JPEG starts from the image
 * itself. describe_image appends the long values and returns entries that hold their offsets.
 * append_directory must run last, as it writes at the end of the file and points the header there.
 */
#include "codecs/tiff_writer.h"

#include <algorithm>
#include <cmath>

#include "codecs/deflate.h"
#include "codecs/fax/encoder.h"
#include "codecs/jpeg/encoder.h"
#include "codecs/lzw.h"
#include "codecs/packbits.h"
#include "codecs/sample_rows.h"

namespace vexa::codecs {
namespace {

constexpr std::string_view too_large = "output byte limit exceeded";
// Also the offset of the strip, which directly follows the header.
constexpr std::uint32_t header_size = 8;

// By row and column.
constexpr std::uint8_t dither_thresholds[4][4] = {
    {17, 255, 34, 204}, {153, 85, 170, 102}, {51, 221, 1, 238}, {187, 119, 136, 68}};

std::uint32_t samples_per_pixel(TiffColor color) {
  if (color == TiffColor::gray || color == TiffColor::mono) return 1;
  return color == TiffColor::rgb ? 3 : 4;
}

bool allows(TiffCompression compression, TiffColor color) {
  switch (compression) {
    case TiffCompression::jpeg: return color == TiffColor::rgb || color == TiffColor::gray;
    case TiffCompression::ccitt_rle:
    case TiffCompression::ccitt_t4:
    case TiffCompression::ccitt_t6: return color == TiffColor::mono;
    default: return true;
  }
}

// The weights add up to 100, so neutral grays keep their value, and the 50 rounds to nearest: 128
// gives 12850 / 100 = 128.
std::uint8_t gray_of(Rgba pixel) { return (30 * pixel.red + 59 * pixel.green + 11 * pixel.blue + 50) / 100; }

std::array<std::uint8_t, 4> premultiplied(Rgba pixel) {
  // Adding 127 rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100. At alpha 255 the value
  // is unchanged.
  const auto scale = [&](int value) -> std::uint8_t { return (value * pixel.alpha + 127) / 255; };
  return {scale(pixel.red), scale(pixel.green), scale(pixel.blue), pixel.alpha};
}

// Black takes all that the three inks have in common.
std::array<std::uint8_t, 4> separated(Rgba pixel) {
  // Each ink is taken relative to the lightest channel, which itself gets none. For 200, 100, 50
  // the inks are 0, 128 and 191, and black is 55.
  const int lightest = std::max({pixel.red, pixel.green, pixel.blue});
  const auto ink = [&](int value) -> std::uint8_t {
    // Pure black would divide by zero; it is printed with black ink alone.
    return lightest == 0 ? 0 : (255 * (lightest - value) + lightest / 2) / lightest;
  };
  return {ink(pixel.red), ink(pixel.green), ink(pixel.blue), static_cast<std::uint8_t>(255 - lightest)};
}

void write_samples(ByteView row, std::size_t y, const TiffOptions& options, std::uint8_t* out) {
  switch (options.color) {
    case TiffColor::rgb:
      return convert_row(row, out, [](Rgba p) { return std::array{p.red, p.green, p.blue}; });
    case TiffColor::rgba: return convert_row(row, out, premultiplied);
    case TiffColor::cmyk: return convert_row(row, out, separated);
    case TiffColor::gray: return convert_row(row, out, [](Rgba pixel) { return std::array{gray_of(pixel)}; });
    case TiffColor::mono:
      return pack_row(row, out, [&](Rgba pixel, std::size_t x) {
        // A set bit is white. The thresholds run from 1 to 255, so black stays black and white
        // stays white under dithering, while a gray of 128 reaches 8 of the 16 and turns half the
        // pixels white.
        return gray_of(pixel) >= (options.dither ? dither_thresholds[y % 4][x % 4] : 128);
      });
  }
}

// Raw, but for PackBits, which works row by row.
Result<Bytes> build_rows(const RgbaView& image, const TiffOptions& options, std::uint64_t byte_limit,
                         const StopTest& stop) {
  const bool packbits = options.compression == TiffCompression::packbits;
  const std::size_t row_length = options.color == TiffColor::mono
                                     ? ceil_div(image.width, 8)
                                     : image.width * samples_per_pixel(options.color);
  // This bounds the uncompressed size, for PackBits too, before anything is allocated.
  if (row_length * image.height > byte_limit) return fail(too_large);
  Bytes data;
  if (!packbits) data.reserve(row_length * image.height);
  Bytes row;
  StopPacer pacer(stop);
  for (std::size_t y = 0; y < image.height; ++y) {
    TRY(pacer.advance(image.width));
    // Zeroed anew for each row, because pack_row only sets bits and would otherwise keep those of
    // the row before.
    row.assign(row_length, 0);
    write_samples(image.row(y), y, options, row.data());
    packbits ? append_packbits(data, row) : append(data, row);
    // Only PackBits can get here over the limit, as it may grow a row: 128 bytes without a run
    // take 129.
    if (data.size() > byte_limit) return fail(too_large);
  }
  return data;
}

Result<Bytes> build_strip(const RgbaView& image, const TiffOptions& options, std::uint64_t byte_limit,
                          const StopTest& stop) {
  // The JPEG encoder converts the pixels itself and enforces the limit, so no rows are built.
  if (options.compression == TiffCompression::jpeg) {
    return encode_jpeg({.image = image,
                        .color = options.color == TiffColor::gray ? JpegColor::gray : JpegColor::rgb,
                        .x_density = saturating_cast<std::uint16_t>(options.resolution.x),
                        .y_density = saturating_cast<std::uint16_t>(options.resolution.y)},
                       byte_limit, stop);
  }
  Bytes rows = TRY(build_rows(image, options, byte_limit, stop));
  const auto fax = [&](FaxEncoding encoding) {
    // The width is passed along because the packed rows are padded to whole bytes and no longer
    // tell it.
    return ccitt_encode(rows, image.width, encoding, byte_limit, stop);
  };
  switch (options.compression) {
    case TiffCompression::lzw: return encode_tiff_lzw(rows, stop);
    case TiffCompression::deflate: return zlib_compress(rows, stop);
    case TiffCompression::ccitt_rle: return fax(FaxEncoding::modified_huffman);
    case TiffCompression::ccitt_t4: return fax(FaxEncoding::group3);
    case TiffCompression::ccitt_t6: return fax(FaxEncoding::group4);
    // Rows for no compression and for PackBits are already in their final form.
    default: return rows;
  }
}

// Returns the offset of the value.
std::size_t append_rational(Bytes& file, double value) {
  constexpr double largest = std::numeric_limits<std::uint32_t>::max();
  // The denominator is 65536 unless the numerator would then exceed 32 bits: 72 gives 4718592 /
  // 65536, but 100000 gets the denominator 42949. Taking at least 1.0 keeps a zero or tiny value
  // from breaking the division.
  const auto denominator =
      std::clamp(saturating_cast<std::uint32_t>(largest / std::max(value, 1.0)), 1U, 65536U);
  append_le<std::uint32_t>(file, saturating_cast<std::uint32_t>(std::round(denominator * value)));
  append_le<std::uint32_t>(file, denominator);
  return file.size() - 8;
}

// The numbers are written to the file as the value of the photometric tag.
enum class Photometric { black_is_zero = 1, rgb = 2, separated = 5, ycbcr = 6 };

Photometric photometric_of(const TiffOptions& options) {
  if (samples_per_pixel(options.color) == 1) return Photometric::black_is_zero;
  if (options.color == TiffColor::cmyk) return Photometric::separated;
  // JPEG gets here only with rgb, as allows() refuses it for rgba and gray has returned above.
  return options.compression == TiffCompression::jpeg ? Photometric::ycbcr : Photometric::rgb;
}

// One directory entry before it is written. The value keeps its full width until append_directory
// checks that it fits into 32 bits.
struct Entry {
  enum Tag : std::uint16_t {
    image_width = 256,
    image_length = 257,
    bits_per_sample = 258,
    compression = 259,
    photometric = 262,
    strip_offsets = 273,
    samples_per_pixel = 277,
    rows_per_strip = 278,
    strip_byte_counts = 279,
    x_resolution = 282,
    y_resolution = 283,
    planar_configuration = 284,
    resolution_unit = 296,
    extra_samples = 338,
    ycbcr_subsampling = 530,
  };
  enum Type : std::uint16_t { shorts = 3, longs = 4, rationals = 5 };

  Tag tag;
  Type type;
  std::size_t value;  // Or the offset of values that take more than four bytes.
  std::uint32_t count = 1;
};

// Appends the values that do not fit into their entries.
std::vector<Entry> describe_image(Bytes& file, const RgbaView& image, const TiffOptions& options,
                                  std::size_t strip_size) {
  constexpr std::size_t interleaved = 1;
  constexpr std::size_t inch = 2;
  constexpr std::size_t associated_alpha = 1;
  constexpr std::size_t one_by_one = 0x00010001;

  const std::uint32_t samples = samples_per_pixel(options.color);
  // Three or four 16-bit depths exceed the four bytes of an entry, so this is the offset at which
  // the next line puts them. It must be read before that line appends. A single depth is held in
  // the entry itself.
  const std::size_t bits = samples > 1 ? file.size() : options.color == TiffColor::mono ? 1 : 8;
  for (std::size_t i = 0; samples > 1 && i < samples; ++i) append_le<std::uint16_t>(file, 8);
  const Photometric photometric = photometric_of(options);
  // TIFF wants entries in ascending order of tag. The two optional ones below have higher tags
  // than these, so adding them at the end keeps the order.
  std::vector<Entry> entries = {
      {Entry::image_width, Entry::longs, image.width},
      {Entry::image_length, Entry::longs, image.height},
      {Entry::bits_per_sample, Entry::shorts, bits, samples},
      {Entry::compression, Entry::shorts, static_cast<std::size_t>(options.compression)},
      {Entry::photometric, Entry::shorts, static_cast<std::size_t>(photometric)},
      {Entry::strip_offsets, Entry::longs, header_size},
      {Entry::samples_per_pixel, Entry::shorts, samples},
      {Entry::rows_per_strip, Entry::longs, image.height},
      {Entry::strip_byte_counts, Entry::longs, strip_size},
      {Entry::x_resolution, Entry::rationals, append_rational(file, options.resolution.x)},
      {Entry::y_resolution, Entry::rationals, append_rational(file, options.resolution.y)},
      {Entry::planar_configuration, Entry::shorts, interleaved},
      {Entry::resolution_unit, Entry::shorts, inch},
  };
  if (options.color == TiffColor::rgba)
    entries.push_back({Entry::extra_samples, Entry::shorts, associated_alpha});
  // The two factors are 16-bit ones that share the four value bytes, hence the count of 2.
  if (photometric == Photometric::ycbcr)
    entries.push_back({Entry::ycbcr_subsampling, Entry::shorts, one_by_one, 2});
  return entries;
}

Status append_directory(Bytes& file, const std::vector<Entry>& entries) {
  const auto narrow = [](std::size_t value) {
    return required(checked_cast<std::uint32_t>(value), "image too large for TIFF");
  };
  // Bytes 4 to 7 of the header take the offset of the directory, which starts at the present end
  // of the file.
  store_le<std::uint32_t>(&file[4], TRY(narrow(file.size())));
  append_le<std::uint16_t>(file, entries.size());
  for (const Entry& entry : entries) {
    append_le<std::uint16_t>(file, entry.tag);
    append_le<std::uint16_t>(file, entry.type);
    append_le<std::uint32_t>(file, entry.count);
    // A single short also goes out as 32 bits: in little-endian order its two bytes come first and
    // zeros fill the rest, as TIFF asks.
    append_le<std::uint32_t>(file, TRY(narrow(entry.value)));
  }
  append_le<std::uint32_t>(file, 0);  // No further directory.
  return {};
}

}  // namespace

std::optional<TiffCompression> tiff_compression_named(std::string_view name) {
  using enum TiffCompression;
  // Names match exactly, in lower case; two of the fax codings have a second name.
  constexpr std::pair<std::string_view, TiffCompression> names[] = {
      {"none", none},        {"packbits", packbits},  {"lzw", lzw},          {"deflate", deflate},
      {"jpeg", jpeg},        {"ccittrle", ccitt_rle}, {"ccittt4", ccitt_t4}, {"ccittfax3", ccitt_t4},
      {"ccittt6", ccitt_t6}, {"ccittfax4", ccitt_t6},
  };
  for (const auto& [known, compression] : names) {
    if (name == known) return compression;
  }
  return std::nullopt;
}

Result<Bytes> encode_tiff(const RgbaView& image, const TiffOptions& options, std::uint64_t byte_limit,
                          const StopTest& stop) {
  // The trailer needs at most 199 bytes, for rgba: 1 of padding, 8 of depths, 16 of resolutions, 2
  // for the entry count, 14 entries of 12, and 4 to end the directory. Raise this when adding
  // entries, or the file may be reallocated.
  constexpr std::size_t longest_trailer = 256;
  TRY(image.validate());
  if (!allows(options.compression, options.color))
    return fail("TIFF compression does not suit the colour mode");
  const Bytes strip = TRY(build_strip(image, options, byte_limit, stop));
  // LZW and deflate were given no limit, so their output is first checked here.
  if (header_size + strip.size() > byte_limit) return fail(too_large);

  // The mark of a little-endian TIFF; the last four bytes are filled in by append_directory.
  Bytes file = {'I', 'I', 42, 0, 0, 0, 0, 0};
  file.reserve(header_size + strip.size() + longest_trailer);
  append(file, strip);
  // TIFF wants offsets to be even. The values appended later have even lengths, so the directory
  // is aligned too. The pad is not part of the strip's byte count.
  if (file.size() % 2 == 1) file.push_back(0);
  // The argument is evaluated before the call, so the long values are in the file when
  // append_directory takes its size as the directory's offset.
  TRY(append_directory(file, describe_image(file, image, options, strip.size())));
  if (file.size() > byte_limit) return fail(too_large);
  return file;
}

}  // namespace vexa::codecs
