/*
 * Turns rows of stored TIFF samples into 8-bit gray, RGB or RGBA. The tags are read once for a
 * directory, and the outcome is a description, an error, or nothing when libtiff has to convert
 * the page. Row conversion then unpacks each pixel's raw samples, maps them through the colour
 * model and handles alpha last. It changes no state, so one description serves all blocks of its
 * page.
 */
#include "ocr/image/formats/tiff_samples.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/bit_reader.h"
#include "ocr/image/formats/formats.h"

namespace vexa::ocr {
namespace {

// libtiff hands out 16-bit and 32-bit samples in the machine's byte order.
template <typename T>
T load_native(ByteView row, std::size_t index) {
  T value = 0;
  // A row may start at any address, so the bytes are copied rather than read through a cast
  // pointer.
  std::memcpy(&value, &row[index * sizeof(T)], sizeof(T));
  return value;
}

}  // namespace

Result<std::optional<TiffSamples>> TiffSamples::describe(TiffSource& source) {
  TiffSamples samples;
  samples.samples_per_pixel_ = source.field<std::uint16_t>(TIFFTAG_SAMPLESPERPIXEL);
  samples.is_planar_ = source.field<std::uint16_t>(TIFFTAG_PLANARCONFIG) == PLANARCONFIG_SEPARATE;

  // Stands in for an absent photometric tag: three or more samples are taken as RGB, fewer as gray
  // with zero for white.
  const std::uint16_t usual = samples.samples_per_pixel_ >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISWHITE;
  switch (source.field(TIFFTAG_PHOTOMETRIC, usual)) {
    case PHOTOMETRIC_MINISBLACK: samples.model_ = Model::gray; break;
    case PHOTOMETRIC_MINISWHITE: samples.model_ = Model::inverted_gray; break;
    case PHOTOMETRIC_PALETTE: samples.model_ = Model::palette; break;
    case PHOTOMETRIC_RGB: samples.model_ = Model::rgb; break;
    case PHOTOMETRIC_SEPARATED: samples.model_ = Model::cmyk; break;
    case PHOTOMETRIC_YCBCR:
      // The JPEG codec can upsample and convert to RGB by itself, after which the samples are
      // plain RGB. This changes the libtiff handle, not just the description.
      if (source.field<std::uint16_t>(TIFFTAG_COMPRESSION) != COMPRESSION_JPEG || samples.is_planar_ ||
          !TIFFSetField(source.handle(), TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB)) {
        return std::nullopt;
      }
      samples.model_ = Model::rgb;
      break;
    default: return std::nullopt;
  }
  // Keeps color_of from using samples that the pixel lacks, as for CMYK with three.
  if (samples.samples_per_pixel_ < samples.color_samples()) return fail("too few samples in a TIFF pixel");

  std::uint16_t extra_count = 0;
  const std::uint16_t* extras = nullptr;
  TIFFGetField(source.handle(), TIFFTAG_EXTRASAMPLES, &extra_count, &extras);
  // Only the first extra sample is looked at, since it directly follows the colours. If it is of
  // another kind, it is left out of used_samples and skipped.
  if (extra_count > 0 && samples.samples_per_pixel_ > samples.color_samples()) {
    if (extras[0] == EXTRASAMPLE_UNASSALPHA) samples.alpha_ = Alpha::straight;
    if (extras[0] == EXTRASAMPLE_ASSOCALPHA) samples.alpha_ = Alpha::premultiplied;
  }
  // Sets bits_, which read_palette needs for the size of the map.
  TRY(samples.read_sample_format(source));
  if (samples.model_ == Model::palette) TRY(samples.read_palette(source));
  return samples;
}

Status TiffSamples::read_sample_format(const TiffSource& source) {
  const auto format = source.field<std::uint16_t>(TIFFTAG_SAMPLEFORMAT);
  bits_ = source.field<std::uint16_t>(TIFFTAG_BITSPERSAMPLE);
  is_signed_ = format == SAMPLEFORMAT_INT;
  is_float_ = format == SAMPLEFORMAT_IEEEFP;
  const bool is_known = is_signed_ || is_float_ || format == SAMPLEFORMAT_UINT || format == SAMPLEFORMAT_VOID;
  // Integers may have 1 to 16 bits or 32, floats only 32. An untyped (void) format is treated as
  // unsigned.
  if (!is_known || !(bits_ == 32 || (!is_float_ && bits_ >= 1 && bits_ <= 16))) {
    return fail("unsupported TIFF sample format");
  }
  return {};
}

Status TiffSamples::read_palette(const TiffSource& source) {
  std::array<const std::uint16_t*, 3> maps{};
  if (bits_ > 16 || !TIFFGetField(source.handle(), TIFFTAG_COLORMAP, &maps[0], &maps[1], &maps[2])) {
    return fail("missing TIFF colour map");
  }
  // One entry for each possible sample, 256 for 8 bits, so color_of can index without a check.
  palette_.resize(std::size_t{1} << bits_);
  // Some writers store 8-bit values in the 16-bit map.
  const bool is_narrow = std::ranges::all_of(
      maps, [&](const std::uint16_t* map) { return *std::max_element(map, map + palette_.size()) <= 255; });
  for (std::size_t i = 0; i < palette_.size(); ++i) {
    // A narrow map scaled from 65535 would come out almost black.
    for (std::size_t c = 0; c < 3; ++c) palette_[i][c] = scale_sample(maps[c][i], is_narrow ? 255 : 65535);
  }
  return {};
}

std::size_t TiffSamples::color_samples() const {
  if (model_ == Model::cmyk) return 4;
  return model_ == Model::rgb ? 3 : 1;
}

PixelLayout TiffSamples::layout() const {
  if (alpha_ != Alpha::none) return PixelLayout::rgba;
  return model_ == Model::gray || model_ == Model::inverted_gray ? PixelLayout::gray : PixelLayout::rgb;
}

std::uint32_t TiffSamples::stored_sample(ByteView row, std::size_t index) const {
  switch (bits_) {
    case 8: return row[index];
    case 16: return load_native<std::uint16_t>(row, index);
    case 32: return load_native<std::uint32_t>(row, index);
    default: {
      // With 4 bits, sample 3 starts at bit 12: reading begins at byte 1, takes 4 + 4 bits, and
      // the mask keeps the last 4.
      const std::size_t position = index * bits_;
      return BitReader(row.subspan(position / 8)).peek(position % 8 + bits_) & ((1U << bits_) - 1);
    }
  }
}

std::uint8_t TiffSamples::scaled(std::uint32_t sample) const {
  // Floats run from 0 to 1, so 0.5 gives 128, and values beyond the range saturate.
  if (is_float_) return saturating_cast<std::uint8_t>(std::bit_cast<float>(sample) * 255 + 0.5F);
  // Flipping the sign bit moves signed values into unsigned order: for 8 bits, -128 becomes 0, 0
  // becomes 128 and 127 becomes 255.
  if (is_signed_) sample ^= 1U << (bits_ - 1);
  // The shift is done in 64 bits because bits_ may be 32.
  return bits_ == 8 ? sample : scale_sample(sample, (std::uint64_t{1} << bits_) - 1);
}

TiffSamples::Rgb TiffSamples::color_of(const std::array<std::uint32_t, 5>& samples) const {
  Rgb color{};
  switch (model_) {
    case Model::gray: color.fill(scaled(samples[0])); break;
    case Model::inverted_gray: color.fill(255 - scaled(samples[0])); break;
    case Model::palette: color = palette_[samples[0]]; break;
    case Model::rgb: color = {scaled(samples[0]), scaled(samples[1]), scaled(samples[2])}; break;
    case Model::cmyk:
      for (std::size_t c = 0; c < 3; ++c) {
        // Samples count ink, so each is inverted into the light that passes; black dims all three
        // colours.
        color[c] = light_through(255 - scaled(samples[c]), 255 - scaled(samples[3]));
      }
      break;
  }
  return color;
}

void TiffSamples::convert_row(std::span<const ByteView> rows, std::size_t width, std::uint8_t* out) const {
  const PixelLayout result = layout();
  const std::size_t used = used_samples();
  if (result == PixelLayout::gray && bits_ == 1 && samples_per_pixel_ == 1) {  // What most scanners write.
    const std::array<std::uint8_t, 2> levels = {color_of({0})[0], color_of({1})[0]};
    // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1. The two levels are
    // worked out once, outside the loop.
    for (std::size_t x = 0; x < width; ++x) out[x] = levels[rows[0][x / 8] >> (7 - x % 8) & 1];
    return;
  }
  // Five is the most that used_samples can give: CMYK and alpha.
  std::array<std::uint32_t, 5> samples{};
  for (std::size_t x = 0; x < width; ++x) {
    for (std::size_t i = 0; i < used; ++i) {
      samples[i] =
          is_planar_ ? stored_sample(rows[i], x) : stored_sample(rows[0], x * samples_per_pixel_ + i);
    }
    Rgb color = color_of(samples);
    if (result == PixelLayout::gray) {
      *out++ = color[0];
      continue;
    }
    const std::uint8_t alpha = alpha_ == Alpha::none ? 255 : scaled(samples[used - 1]);
    if (alpha_ == Alpha::premultiplied && alpha != 0) {
      // Divides the alpha back out: 40 under alpha 120 becomes 85. The minimum keeps a colour
      // larger than its alpha from exceeding 255, and alpha 0 leaves no colour to recover.
      for (std::uint8_t& value : color) value = scale_sample(std::min(value, alpha), alpha);
    }
    out = std::ranges::copy(color, out).out;
    if (result == PixelLayout::rgba) *out++ = alpha;
  }
}

}  // namespace vexa::ocr
