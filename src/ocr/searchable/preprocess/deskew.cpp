/*
 * Rotates a page by walking over the output and fetching, for each pixel, the point of the source
 * that belongs there, so the result has no holes. rotate maps the positions through one matrix
 * about the centre, and sample_at blends the four source pixels around the mapped point.
 */
#include <array>
#include <cmath>

#include "base/arithmetic.h"
#include "base/geometry.h"
#include "ocr/searchable/preprocess/preprocess.h"
#include "ocr/searchable/preprocess/samples.h"

namespace vexa::ocr {
namespace {

// At 1e-4 radians, a point 1500 pixels from the centre moves by only 0.15 pixels.
constexpr float least_angle = 1e-4F;
constexpr std::array<std::uint8_t, 3> white = {255, 255, 255};

// Writes the colour at a point, mixed from the four pixels around it.
template <std::size_t Channels>
void sample_at(const ImageView& image, Point point, std::uint8_t* out) {
  const auto pixel = [&](std::int64_t x, std::int64_t y) {
    const bool is_inside = x >= 0 && x < image.size.width && y >= 0 && y < image.size.height;
    // Points outside count as white, so the page's edge blends into what is uncovered. `white`
    // holds three samples, which is enough for gray and RGB but not for a fourth channel.
    return is_inside ? &image.pixels[(y * image.size.width + x) * Channels] : white.data();
  };
  const auto x = saturating_cast<std::int64_t>(std::floor(point.x));
  const auto y = saturating_cast<std::int64_t>(std::floor(point.y));
  const std::array around = {pixel(x, y), pixel(x + 1, y), pixel(x, y + 1), pixel(x + 1, y + 1)};
  for (std::size_t i = 0; i < Channels; ++i) {
    const Corners corners{1.0 * around[0][i], 1.0 * around[1][i], 1.0 * around[2][i], 1.0 * around[3][i]};
    out[i] = round_to_byte(corners.interpolate(point.x - x, point.y - y));
  }
}

template <std::size_t Channels>
Result<Image> rotate(const ImageView image, double angle, const StopTest& stop) {
  const double sine = std::sin(angle);
  const double cosine = std::cos(angle);
  const Point centre{(image.size.width - 1.0) / 2, (image.size.height - 1.0) / 2};
  const Matrix to_source{cosine, sine, -sine, cosine, centre.x, centre.y};
  Image turned = Image::blank(image.size, image.layout);
  StopPacer pacer(stop);
  for (std::size_t y = 0; y < image.size.height; ++y) {
    TRY(pacer.advance(image.size.width));
    std::uint8_t* const row = turned.row(y).data();
    for (std::uint32_t x = 0; x < image.size.width; ++x) {
      sample_at<Channels>(image, to_source.apply({x - centre.x, y - centre.y}), row + x * Channels);
    }
  }
  return turned;
}

}  // namespace

Result<Image> deskew_page_image(Image image, float angle, const StopTest& stop) {
  // A NaN compares false with the bound, so it needs a test of its own.
  if (!std::isfinite(angle) || std::abs(angle) < least_angle) return image;
  image = without_alpha(std::move(image));
  return image.layout == PixelLayout::gray ? rotate<1>(image.view(), angle, stop)
                                           : rotate<3>(image.view(), angle, stop);
}

}  // namespace vexa::ocr
