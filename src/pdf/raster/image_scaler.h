// Scales an image to a whole number of pixels: by averaging boxes where it is reduced, and by interpolating
// or repeating where it is enlarged.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "pdf/images/decoded_image.h"
#include "pdf/paint/work_budget.h"
#include "pdf/raster/pixel.h"
#include "pdf/raster/pixel_box.h"

namespace vexa::pdf {

struct ImagePaint {
  // Its alpha bytes are 255 where it has no alpha. Of a stencil, only they count.
  const DecodedImage& image;
  const DecodedImage* mask = nullptr;  // Its red bytes take the place of the image's alpha.
  Rgb8 stencil_color{};
};

// The size to scale to, and the part of that which is wanted.
struct ScaleTarget {
  int width = 0;
  int height = 0;
  PixelBox window;
};

// Scales all four channels of one image.
class Resampler {
 public:
  static Result<Resampler> create(const DecodedImage& image, const ScaleTarget& target, WorkBudget& work);

  // The pixels of row y from column x0 up to x1, all within the window. Valid until the next call.
  Result<std::span<const Pixel>> row(int x0, int x1, int y, WorkBudget& work);

 private:
  enum class Method { copy, box, bilinear };

  // What one position along an axis draws on: the box from `first` up to `second`, or these two, of which the
  // second has the weight.
  struct Source {
    std::size_t first = 0;
    std::size_t second = 0;
    double weight = 0;
  };

  // A row of the image, interpolated along its length. It serves several rows of the result.
  struct WidenedRow {
    std::size_t y = 0;
    const Source* columns = nullptr;
    std::vector<Pixel> pixels;
  };

  Resampler(const DecodedImage& image, const PixelBox& window, Method method, const PoolRef& pool)
      : image_(&image), window_(window), method_(method), memory_(pool) {}

  std::vector<Source> axis_sources(std::size_t source_size, int size, int begin, int end) const;
  const Pixel* source_row(std::size_t y) const;
  void average_row(std::span<const Source> columns, const Source& rows);
  std::span<const Pixel> widened_row(std::size_t y, std::span<const Source> columns);
  void interpolate_row(std::span<const Source> columns, const Source& rows);

  const DecodedImage* image_;
  PixelBox window_;
  Method method_;
  PoolReservation memory_;
  std::vector<Source> columns_;
  std::vector<Source> rows_;
  std::array<WidenedRow, 2> widened_;  // An even and an odd one.
  std::vector<Pixel> output_;
};

// Scales an image together with its mask.
class ImageScaler {
 public:
  static Result<ImageScaler> create(const ImagePaint& paint, const ScaleTarget& target, WorkBudget& work);

  // As Resampler::row.
  Result<std::span<const Pixel>> row(int x0, int x1, int y, WorkBudget& work);

 private:
  explicit ImageScaler(Resampler image) : image_(std::move(image)) {}

  Resampler image_;
  std::optional<Resampler> mask_;
  std::optional<Rgb8> stencil_color_;
  std::vector<Pixel> output_;
};

}  // namespace vexa::pdf
