/*
 * Converts packed samples of 1 to 16 bits to RGBA, row by row in short runs. The bit depth selects
 * a template instance, whose converter fills its lookup tables once and then takes each run
 * through the same steps. Most steps rewrite the run's pixels in place, so their order matters:
 * the colour key needs the raw samples, the matte is removed while pixels still hold the image's
 * own components, and the key's alpha is stored after everything else. Samples that already have
 * the pixel layout are converted within their own buffer.
 */
#include "pdf/images/pixel_conversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/arithmetic.h"
#include "base/large_buffer.h"
#include "pdf/images/cmyk_pixel.h"

namespace vexa::pdf {
namespace {

// Pixels go through all steps in runs that stay in the cache. A multiple of 8, so that runs start on a byte.
constexpr std::size_t run_length = 4096;
constexpr std::size_t alpha_channel = 3;

template <typename T>
using ByteTable = std::array<T, 256>;

// Samples of `Bits` bits, packed from the most significant bit.
template <std::size_t Bits>
unsigned sample_at(const std::uint8_t* samples, std::size_t index) {
  if constexpr (Bits == 16) {
    return load_be<std::uint16_t>(samples + 2 * index);
  } else {
    // For 2-bit samples, index 5 lies in byte 1 at position 1, so the shift is 8 - 2 - 2 = 4 and
    // the mask is 3.
    constexpr std::size_t per_byte = 8 / Bits;
    return samples[index / per_byte] >> (8 - Bits - index % per_byte * Bits) & ((1 << Bits) - 1);
  }
}

// What a sample looks up: itself, or the high byte of 16 bits.
template <std::size_t Bits>
std::uint8_t table_index_at(const std::uint8_t* samples, std::size_t index) {
  return static_cast<std::uint8_t>(sample_at<Bits>(samples, index) >> (Bits == 16 ? 8 : 0));
}

// Consecutive pixels of one row. `samples` and `pixels` may be the same bytes.
struct Run {
  const std::uint8_t* samples = nullptr;
  std::uint8_t* pixels = nullptr;
  // Null unless the image has a matte. It is RGBA like `pixels`, so the same offsets apply to
  // both.
  const std::uint8_t* soft_mask = nullptr;
  // In pixels, and at most run_length, which is the size of key_alpha_.
  std::size_t length = 0;
};

// Keeps a reference to the image, which must outlive it. The tables have room for four components.
template <std::size_t Bits>
class PixelConverter {
 public:
  PixelConverter(const ImageDescription& image, ImageSamples::Layout layout)
      : image_(image),
        components_(image.color_space.samples_per_pixel),
        in_place_(layout == ImageSamples::Layout::in_pixels),
        stride_(in_place_ ? bytes_per_pixel : components_) {
    for (std::size_t index = 0; index <= last_index; ++index) {
      for (std::size_t c = 0; c < components_; ++c) levels_[c][index] = level(c, index);
      colors_[index] = image.color_space.is_indexed() ? palette_color(index) : gray_pixel(levels_[0][index]);
    }
  }

  // In bytes. Exact only where the bits before `x` fill whole bytes, as at multiples of
  // run_length: pixel 4096 with three 1-bit components starts at byte 1536.
  std::size_t sample_offset(std::size_t x) const { return x * stride_ * Bits / 8; }

  void convert(const Run& run) {
    // Has to see the samples before look_up, which overwrites them when both share a buffer.
    if (image_.color_key) find_keyed_pixels(run);
    // Samples in place are already bytes at their final positions, so only /Decode makes a lookup
    // necessary.
    if (!in_place_ || image_.decode) look_up(run);
    if (image_.matte) remove_matte(run);
    if (components_ == 4) convert_cmyk(run);
    if (image_.color_space.icc) image_.color_space.icc->apply({run.pixels, run.length * bytes_per_pixel});
    // Until the conversion the fourth byte of a CMYK pixel is an ink, and the lookup writes opaque
    // alpha for other images, so the key's alpha can only go in now.
    if (image_.color_key) {
      for (std::size_t x = 0; x < run.length; ++x)
        run.pixels[x * bytes_per_pixel + alpha_channel] = key_alpha_[x];
    }
  }

 private:
  static constexpr std::size_t last_index = Bits < 8 ? (1 << Bits) - 1 : 255;

  // Keyed CMYK pixels keep the precision of /Decode until their conversion.
  bool decodes_with_inks() const { return image_.decode && components_ == 4 && image_.color_key; }

  std::uint8_t level(std::size_t component, std::size_t index) const {
    // Spreads a sample over the whole byte range. The division is exact for each depth: a 4-bit 10
    // becomes 10 * 17 = 170.
    const auto value = static_cast<std::uint8_t>(index * (255 / last_index));
    // With a colour key, CMYK bytes stay undecoded here, and cmyk_color applies /Decode instead.
    // Doing both would apply it twice.
    if (!image_.decode || decodes_with_inks()) return value;
    const double low = (*image_.decode)[2 * component];
    const double high = (*image_.decode)[2 * component + 1];
    // /Decode [1 0] turns 170 into 170 * -1 + 255 = 85.
    return round_to_byte(value * (high - low) + 255 * low);
  }

  Pixel palette_color(std::size_t index) const {
    if (image_.decode) {
      const double low = (*image_.decode)[0];
      const double high = (*image_.decode)[1];
      // For a palette, /Decode yields indices and not intensities: with [15 0], the 4-bit sample 3
      // becomes 3 * -15 / 15 + 15 = 12.
      index = round_to_byte(static_cast<double>(index) * (high - low) / last_index + low);
    }
    const std::vector<Pixel>& palette = image_.color_space.palette;
    // An index past the end takes the last colour. The palette must have at least one entry.
    return palette[std::min(index, palette.size() - 1)];
  }

  void find_keyed_pixels(const Run& run) {
    for (std::size_t x = 0; x < run.length; ++x) {
      bool keyed = true;
      for (std::size_t c = 0; c < components_; ++c) {
        const auto sample = static_cast<std::int32_t>(sample_at<Bits>(run.samples, x * stride_ + c));
        // Compares the full sample, all 16 bits if need be, before any /Decode. Both limits are
        // inclusive, and a single component outside its range keeps the pixel opaque.
        keyed = keyed && (*image_.color_key)[c].min <= sample && sample <= (*image_.color_key)[c].max;
      }
      key_alpha_[x] = keyed ? 0 : opaque_alpha;
    }
  }

  void look_up(const Run& run) const {
    if (components_ == 1) return look_up_pixels<1>(run);
    components_ == 3 ? look_up_pixels<3>(run) : look_up_pixels<4>(run);
  }

  template <std::size_t Components>
  void look_up_pixels(const Run& run) const {
    // In locals, since a store to a byte might otherwise change them.
    const auto [samples, pixels, soft_mask, length] = run;
    const std::size_t stride = stride_;
    for (std::size_t x = 0; x < length; ++x) {
      // Three components leave the opaque alpha as it is; four replace it with the last ink.
      Pixel pixel = gray_pixel(0);
      if constexpr (Components == 1) {
        pixel = colors_[table_index_at<Bits>(samples, x * stride)];
      } else {
        for (std::size_t c = 0; c < Components; ++c)
          pixel[c] = levels_[c][table_index_at<Bits>(samples, x * stride + c)];
      }
      std::memcpy(pixels + x * bytes_per_pixel, pixel.data(), bytes_per_pixel);
    }
  }

  // ISO 32000-1, 11.6.5.3.
  void remove_matte(const Run& run) const {
    for (std::size_t at = 0; at < run.length * bytes_per_pixel; at += bytes_per_pixel) {
      // The division below has no result for zero alpha, so such a pixel keeps its value.
      if (run.soft_mask[at] == 0) continue;
      const double alpha = run.soft_mask[at] / 255.0;
      std::uint8_t* pixel = run.pixels + at;
      for (std::size_t c = 0; c < components_; ++c) {
        // Undoes the blend with the matte colour. With a mask of 51, alpha is 0.2, and over a
        // matte of 1 a stored 214 becomes (214 - 204) / 0.2 = 50.
        pixel[c] = round_to_byte((pixel[c] - (1 - alpha) * 255 * (*image_.matte)[c]) / alpha);
      }
      if (components_ == 1) pixel[1] = pixel[2] = pixel[0];
    }
  }

  Pixel cmyk_color(const Pixel& bytes) const {
    Cmyk inks{};
    for (std::size_t c = 0; c < inks.size(); ++c) {
      const double low = decodes_with_inks() ? (*image_.decode)[2 * c] : 0;
      const double high = decodes_with_inks() ? (*image_.decode)[2 * c + 1] : 1;
      // The clamp matters when /Decode reaches beyond 0 to 1. With [1 0], byte 51 becomes an ink
      // of 0.8.
      inks[c] = std::clamp(bytes[c] * (high - low) / 255 + low, 0.0, 1.0);
    }
    return cmyk_to_rgb_interpolated(inks, image_.color_key ? CmykRounding::fixed_point : CmykRounding::exact);
  }

  void convert_cmyk(const Run& run) const {
    // Neighbouring pixels with equal inks share one conversion. The colour of all-zero bytes is
    // computed up front, so that the first comparison already has a matching colour.
    Pixel previous{};
    Pixel color = cmyk_color(previous);
    for (std::size_t at = 0; at < run.length * bytes_per_pixel; at += bytes_per_pixel) {
      if (std::memcmp(previous.data(), run.pixels + at, bytes_per_pixel) != 0) {
        std::memcpy(previous.data(), run.pixels + at, bytes_per_pixel);
        color = cmyk_color(previous);
      }
      std::memcpy(run.pixels + at, color.data(), bytes_per_pixel);
    }
  }

  const ImageDescription& image_;
  std::size_t components_;
  bool in_place_;
  std::size_t stride_;                               // In samples, from one pixel to the next.
  std::array<ByteTable<std::uint8_t>, 4> levels_{};  // For each component.
  ByteTable<Pixel> colors_{};                        // For an image of one component.
  std::array<std::uint8_t, run_length> key_alpha_{};
};

template <std::size_t Bits>
Result<Bytes> convert(const ImageDescription& image, ImageSamples samples, ByteView soft_mask,
                      PdfBudget& budget) {
  const bool in_place = samples.layout == ImageSamples::Layout::in_pixels;
  Bytes pixels = in_place ? std::move(samples.data).take() : large_vector<std::uint8_t>(image.pixel_bytes());
  // The sample buffer has been moved into `pixels` when they share memory, so the rows must be
  // read from there.
  const ByteView rows = in_place ? ByteView(pixels) : samples.data.view();

  PixelConverter<Bits> converter(image, samples.layout);
  for (std::size_t y = 0; y < image.height; ++y) {
    for (std::size_t x = 0; x < image.width; x += run_length) {
      const std::size_t at = (y * image.width + x) * bytes_per_pixel;
      const Run run{.samples = &rows[y * samples.row_size + converter.sample_offset(x)],
                    .pixels = &pixels[at],
                    .soft_mask = image.matte ? &soft_mask[at] : nullptr,
                    .length = std::min(run_length, image.width - x)};
      // Polled before each run, so that a large image can be interrupted within a row.
      TRY(budget.poll(run.length));
      converter.convert(run);
    }
  }
  return pixels;
}

}  // namespace

Result<Bytes> convert_to_pixels(const ImageDescription& image, ImageSamples samples, ByteView soft_mask,
                                PdfBudget& budget) {
  switch (image.bits) {
    case 1: return convert<1>(image, std::move(samples), soft_mask, budget);
    case 2: return convert<2>(image, std::move(samples), soft_mask, budget);
    case 4: return convert<4>(image, std::move(samples), soft_mask, budget);
    case 8: return convert<8>(image, std::move(samples), soft_mask, budget);
    // Takes whatever is not listed above as 16 bits, so the depth must have been checked before.
    default: return convert<16>(image, std::move(samples), soft_mask, budget);
  }
}

}  // namespace vexa::pdf
