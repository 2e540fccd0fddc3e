#pragma once

#include <array>
#include <vector>

#include "ocr/image/formats/tiff_source.h"
#include "ocr/image/image.h"

namespace vexa::ocr {

// How the current directory stores its pixels (TIFF 6.0, sections 3 to 6, 16 and 19), and how they become
// ours.
class TiffSamples {
 public:
  // Nothing for the colour models that only libtiff's own converter knows: YCbCr outside JPEG, L*a*b*,
  // LogLuv.
  static Result<std::optional<TiffSamples>> describe(TiffSource& source);

  PixelLayout layout() const;

  // Separate planes each hold one sample of a pixel; only those that we use are counted.
  std::size_t planes() const { return is_planar_ ? used_samples() : 1; }

  // Converts the first `width` pixels of one row, of which `rows` holds one piece for each plane.
  void convert_row(std::span<const ByteView> rows, std::size_t width, std::uint8_t* out) const;

 private:
  enum class Model { gray, inverted_gray, palette, rgb, cmyk };
  enum class Alpha { none, straight, premultiplied };
  using Rgb = std::array<std::uint8_t, 3>;

  std::size_t color_samples() const;
  std::size_t used_samples() const { return color_samples() + (alpha_ == Alpha::none ? 0 : 1); }

  Status read_sample_format(const TiffSource& source);
  Status read_palette(const TiffSource& source);
  std::uint32_t stored_sample(ByteView row, std::size_t index) const;
  std::uint8_t scaled(std::uint32_t sample) const;
  Rgb color_of(const std::array<std::uint32_t, 5>& samples) const;

  Model model_ = Model::gray;
  Alpha alpha_ = Alpha::none;
  unsigned bits_ = 1;
  std::size_t samples_per_pixel_ = 1;
  bool is_planar_ = false;
  bool is_signed_ = false;
  bool is_float_ = false;
  std::vector<Rgb> palette_;
};

}  // namespace vexa::ocr
