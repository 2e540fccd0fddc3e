/*
 * Erases isolated dark dots by looking at the eight neighbours of each inner pixel and lightening
 * the pixel if none of them is dark. The outermost rows and columns are read as neighbours but
 * stay unchanged, so an image less than three pixels wide or high has no dots removed.
 */
#include <algorithm>
#include <array>

#include "ocr/searchable/preprocess/preprocess.h"
#include "ocr/searchable/preprocess/samples.h"

namespace vexa::ocr {
namespace {

constexpr std::uint8_t darkest_light = 128;

// This may work in place: only a pixel without dark neighbours changes, and only dark pixels look around.
template <std::ptrdiff_t Channels>
void clean_row(std::uint8_t* row, std::ptrdiff_t width) {
  const auto is_light = [](const std::uint8_t* pixel) {
    // One dark channel makes the pixel dark: RGB 200, 30, 30 is not light.
    return *std::min_element(pixel, pixel + Channels) >= darkest_light;
  };
  const std::ptrdiff_t down = width * Channels;
  const std::array<std::ptrdiff_t, 8> neighbours = {
      -Channels, Channels, -down, down, -down - Channels, -down + Channels, down - Channels, down + Channels};
  for (std::ptrdiff_t x = 1; x + 1 < width; ++x) {
    std::uint8_t* const pixel = row + x * Channels;
    if (is_light(pixel)) continue;
    if (!std::ranges::all_of(neighbours, [&](std::ptrdiff_t step) { return is_light(pixel + step); }))
      continue;
    // Each channel takes its lowest value among the neighbours: a gray 40 amid 250s and one 200
    // becomes 200. That is at least darkest_light, so the pixel ends up light.
    for (std::uint8_t* sample = pixel; sample != pixel + Channels; ++sample) {
      *sample = sample[std::ranges::min(neighbours, {}, [&](std::ptrdiff_t step) { return sample[step]; })];
    }
  }
}

}  // namespace

Result<Image> remove_specks(Image image, const StopTest& stop) {
  image = without_alpha(std::move(image));
  const auto clean = image.layout == PixelLayout::gray ? clean_row<1> : clean_row<3>;
  StopPacer pacer(stop);
  for (std::size_t y = 1; y + 1 < image.size.height; ++y) {
    TRY(pacer.advance(image.size.width));
    clean(image.row(y).data(), image.size.width);
  }
  return image;
}

}  // namespace vexa::ocr
