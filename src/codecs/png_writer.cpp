/*
 * Encodes RGBA pixels as PNG or binary PNM bytes in memory. The entry point validates the image,
 * then maps the format to a sample layout, which decides the row length, the header fields and the
 * pixel conversion. Both encoders get their rows from append_rows, with one lead byte to a row for
 * PNG and none for PNM. PNG rows are then compressed or stored, and the byte limit is checked
 * before the image data is copied into the file.
 */
#include "codecs/png_writer.h"

#include <bit>

#include "base/large_buffer.h"
#include "codecs/checksums.h"
#include "codecs/deflate.h"
#include "codecs/sample_rows.h"

namespace vexa::codecs {
namespace {

constexpr std::string_view too_large = "output byte limit exceeded";
constexpr std::uint64_t png_max_number = 0x7FFFFFFF;  // Of a dimension and of a chunk's length.
constexpr std::uint8_t mid_gray = 128;

enum class Samples { rgb, rgba, gray, white_bits, black_bits };

bool is_bilevel(Samples samples) { return samples == Samples::white_bits || samples == Samples::black_bits; }

std::size_t row_length(Samples samples, std::size_t width) {
  // Bilevel rows are padded to whole bytes: 10 pixels take 2.
  if (is_bilevel(samples)) return ceil_div(width, 8);
  return width * (samples == Samples::rgba ? 4 : samples == Samples::rgb ? 3 : 1);
}

std::uint8_t gray_of(Rgba pixel) { return gray_value(pixel.red, pixel.green, pixel.blue); }

// The mode is a template argument, so the choice is made at compile time and not for each pixel.
template <ColorMode Mode>
void write_color_row(ByteView row, bool with_alpha, std::uint8_t* out) {
  const auto in_mode = [](Rgba pixel) {
    if constexpr (Mode == ColorMode::gray) pixel.red = pixel.green = pixel.blue = gray_of(pixel);
    if constexpr (Mode == ColorMode::mono)
      pixel.red = pixel.green = pixel.blue = gray_of(pixel) >= mid_gray ? 255 : 0;
    return pixel;
  };
  if (with_alpha) {
    // The cast relies on Rgba being four bytes in the order of the samples.
    convert_row(row, out,
                [&](Rgba pixel) { return std::bit_cast<std::array<std::uint8_t, 4>>(in_mode(pixel)); });
  } else {
    convert_row(row, out, [&](Rgba pixel) {
      const Rgba color = in_mode(pixel);
      return std::array{color.red, color.green, color.blue};
    });
  }
}

void write_row(ByteView row, Samples samples, ColorMode mode, std::uint8_t* out) {
  switch (samples) {
    case Samples::gray: return convert_row(row, out, [](Rgba pixel) { return std::array{gray_of(pixel)}; });
    case Samples::white_bits:
      return pack_row(row, out, [](Rgba pixel, std::size_t) { return gray_of(pixel) >= mid_gray; });
    case Samples::black_bits:
      // Here a set bit is black. The luma is not rounded, unlike in white_bits, so a neutral gray
      // of 128, whose luma falls just short of 128, comes out black here but white there.
      return pack_row(row, out, [](Rgba p, std::size_t) { return luma(p.red, p.green, p.blue) < mid_gray; });
    case Samples::rgb:
    case Samples::rgba: break;
  }
  // The colour mode matters from here on only; the one-channel layouts have returned above.
  const bool with_alpha = samples == Samples::rgba;
  switch (mode) {
    case ColorMode::rgb: return write_color_row<ColorMode::rgb>(row, with_alpha, out);
    case ColorMode::gray: return write_color_row<ColorMode::gray>(row, with_alpha, out);
    case ColorMode::mono: return write_color_row<ColorMode::mono>(row, with_alpha, out);
  }
}

// Each row follows `lead` zero bytes.
Status append_rows(Bytes& output, const RgbaView& image, Samples samples, ColorMode mode, std::size_t lead,
                   const StopTest& stop) {
  const std::size_t length = row_length(samples, image.width);
  reserve_large(output, output.size() + (lead + length) * image.height);
  StopPacer pacer(stop);
  for (std::size_t y = 0; y < image.height; ++y) {
    TRY(pacer.advance(image.width));
    // The new bytes must be zero: the lead byte serves as the PNG filter type, and pack_row sets
    // bits but clears none.
    output.resize(output.size() + lead + length);
    write_row(image.row(y), samples, mode, &output[output.size() - length]);
  }
  return {};
}

Result<Bytes> encode_pnm(const RgbaView& image, std::string_view magic, Samples samples,
                         std::uint64_t byte_limit, const StopTest& stop) {
  // PBM has no line for the largest sample value, so it is left out for bilevel samples.
  Bytes file = to_bytes(
      fmt::format("{}\n{} {}\n{}", magic, image.width, image.height, is_bilevel(samples) ? "" : "255\n"));
  // The size is known before any row is built. The product cannot overflow, as validate() has
  // shown that four bytes to each pixel fit into the buffer, and no layout takes more.
  if (file.size() + row_length(samples, image.width) * image.height > byte_limit) return fail(too_large);
  // The fixed mode means that a PPM keeps its colours whatever the options say.
  TRY(append_rows(file, image, samples, ColorMode::rgb, 0, stop));
  return file;
}

bool is_opaque(const RgbaView& image) {
  for (std::size_t y = 0; y < image.height; ++y) {
    const ByteView row = image.row(y);
    std::uint32_t common = 0xFFFFFFFF;
    // Little-endian loading puts alpha into the top byte. The AND of a row keeps 0xFF there only
    // if each pixel has it, so a row is scanned without branches and the first one with
    // transparency ends the search.
    for (std::size_t x = 0; x < image.width; ++x) common &= load_le<std::uint32_t>(&row[4 * x]);
    if (common >> 24 != 0xFF) return false;
  }
  return true;
}

// ISO 15948, 5.3. `write_data` appends the chunk's data to the file.
template <typename WriteData>
void append_chunk(Bytes& file, std::string_view type, WriteData write_data) {
  // The length is not known until the data is written, so a zero holds its place. An offset is
  // kept rather than a pointer, since appending may move the buffer.
  const std::size_t start = file.size();
  append_be<std::uint32_t>(file, 0);
  append(file, type);
  write_data();
  // The 8 bytes of length and type do not count: after the 13 bytes of IHDR, 21 - 8 gives 13.
  store_be<std::uint32_t>(&file[start], file.size() - start - 8);
  // The CRC covers the type and the data but not the length, hence the 4.
  append_be<std::uint32_t>(file, crc32_ieee(ByteView(file).subspan(start + 4)));
}

Bytes png_preamble(const RgbaView& image, Samples samples, const std::optional<Resolution>& resolution) {
  constexpr double metres_per_inch = 0.0254;
  Bytes file = to_bytes("\x89PNG\r\n\x1A\n");
  append_chunk(file, "IHDR", [&] {
    append_be<std::uint32_t>(file, image.width);
    append_be<std::uint32_t>(file, image.height);
    const std::uint8_t bit_depth = is_bilevel(samples) ? 1 : 8;
    const std::uint8_t color_type = samples == Samples::rgba ? 6 : samples == Samples::rgb ? 2 : 0;
    // The three zeros are the compression, filter and interlace methods.
    append(file, std::array<std::uint8_t, 5>{bit_depth, color_type, 0, 0, 0});
  });
  if (!resolution) return file;
  append_chunk(file, "pHYs", [&] {
    for (const double dpi : {resolution->x, resolution->y}) {
      // PNG counts pixels per metre: 72 dpi is about 2834.6 before the cast to an integer.
      append_be<std::uint32_t>(file, saturating_cast<std::uint32_t>(dpi / metres_per_inch));
    }
    file.push_back(1);  // The unit is the metre.
  });
  return file;
}

Result<Bytes> encode_png(const RgbaView& image, const ImageFileOptions& options, Samples samples,
                         std::uint64_t byte_limit, const StopTest& stop) {
  constexpr std::size_t chunk_overhead = 12;
  if (image.width > png_max_number || image.height > png_max_number) return fail("image too large for PNG");
  Bytes raw;
  TRY(append_rows(raw, image, samples, options.color_mode, 1, stop));  // Every row has filter type 0.
  const bool stored = options.compression == PngCompression::stored;
  const Bytes compressed = stored ? Bytes{} : TRY(zlib_compress(raw, stop));
  // The stored size is computed without building the stream, so an oversized file is refused
  // before the samples are copied.
  const std::uint64_t data_size = stored ? zlib_stored_size(raw.size()) : compressed.size();
  if (data_size > png_max_number) return fail("image too large for PNG");

  Bytes file = png_preamble(image, samples, options.resolution);
  // The preamble is complete by now. What remains is IDAT and IEND, each with 12 bytes of length,
  // type and CRC around its data.
  const std::uint64_t file_size = file.size() + data_size + 2 * chunk_overhead;
  if (file_size > byte_limit) return fail(too_large);
  file.reserve(file_size);
  append_chunk(file, "IDAT", [&] { stored ? append_zlib_stored(file, raw) : append(file, compressed); });
  append_chunk(file, "IEND", [] {});
  return file;
}

}  // namespace

Result<Bytes> encode_png_or_pnm(const RgbaView& image, const ImageFileOptions& options,
                                std::uint64_t byte_limit, const StopTest& stop) {
  // This must come first: row() and the size products below rely on it.
  TRY(image.validate());
  const auto png = [&](Samples samples) { return encode_png(image, options, samples, byte_limit, stop); };
  switch (options.format) {
    case ImageFormat::png: return png(is_opaque(image) ? Samples::rgb : Samples::rgba);
    case ImageFormat::png_rgba: return png(Samples::rgba);
    case ImageFormat::png_gray: return png(Samples::gray);
    case ImageFormat::png_mono: return png(Samples::white_bits);
    case ImageFormat::ppm: return encode_pnm(image, "P6", Samples::rgb, byte_limit, stop);
    case ImageFormat::pgm: return encode_pnm(image, "P5", Samples::gray, byte_limit, stop);
    case ImageFormat::pbm: return encode_pnm(image, "P4", Samples::black_bits, byte_limit, stop);
  }
  return fail("unknown image format");
}

}  // namespace vexa::codecs
