/*
 * Flattens uneven paper by estimating its brightness on a coarse grid of square tiles and dividing
 * each sample by the estimate at its place. measure_paper reduces the image to one pixel a tile,
 * with a histogram for each channel. normalize_background then blends the nearest tiles for each
 * pixel, so that tile borders do not show, and overwrites the image in place. The measurement must
 * therefore be finished before the first sample is written.
 */
#include <algorithm>
#include <array>
#include <vector>

#include "base/arithmetic.h"
#include "ocr/searchable/preprocess/preprocess.h"
#include "ocr/searchable/preprocess/samples.h"

namespace vexa::ocr {
namespace {

constexpr std::size_t min_tile_side = 16;

using Histogram = std::array<std::uint64_t, 256>;

// The 90th percentile, but never 0, since it is divided by.
std::uint8_t paper_level(const Histogram& histogram, std::uint64_t pixels) {
  std::size_t level = 0;
  // With 100 pixels, 80 of ink at 20 and 20 of paper at 240, the count passes 90 only at 240, so
  // dense print still yields the paper's level. The counts add up to `pixels`, so the loop ends by
  // level 255.
  for (std::uint64_t count = histogram[0]; 10 * count < 9 * pixels;) count += histogram[++level];
  return std::max<std::size_t>(level, 1);
}

// An image with one pixel for each tile: the colour of the paper there.
Result<Image> measure_paper(const ImageView& image, std::size_t side, StopPacer& pacer) {
  const std::size_t channels = bytes_per_pixel(image.layout);
  Image paper = Image::blank({static_cast<std::uint32_t>(ceil_div(image.size.width, side)),
                              static_cast<std::uint32_t>(ceil_div(image.size.height, side))},
                             image.layout);
  auto level = paper.pixels.begin();
  for (std::size_t top = 0; top < image.size.height; top += side) {
    const std::size_t height = std::min(side, image.size.height - top);
    for (std::size_t left = 0; left < image.size.width; left += side) {
      const std::size_t width = std::min(side, image.size.width - left);
      for (std::size_t channel = 0; channel < channels; ++channel) {
        TRY(pacer.advance(width * height));
        Histogram histogram{};
        for (std::size_t y = top; y < top + height; ++y) {
          const std::uint8_t* const samples = &image.row(y)[left * channels + channel];
          for (std::size_t x = 0; x < width; ++x) ++histogram[samples[x * channels]];
        }
        *level++ = paper_level(histogram, width * height);
      }
    }
  }
  return paper;
}

// Where a coordinate lies between the centres of two neighbouring tiles. Outside them all, it is at the
// edge's.
struct BetweenTiles {
  std::size_t before;
  std::size_t after;
  double fraction;
};

BetweenTiles locate(std::size_t coordinate, std::size_t side, std::size_t tiles) {
  // Tile centres lie half a side in. With a side of 150, coordinate 75 is the centre of tile 0,
  // and 150 gives 0.5, halfway to tile 1. From the last centre on, `before` and `after` are the
  // same tile.
  const double position = std::clamp(static_cast<double>(coordinate) / side - 0.5, 0.0, tiles - 1.0);
  const auto before = saturating_cast<std::size_t>(position);
  return {before, std::min(before + 1, tiles - 1), position - before};
}

}  // namespace

Result<Image> normalize_background(Image image, std::uint32_t dpi, const StopTest& stop) {
  image = without_alpha(std::move(image));
  const std::size_t channels = bytes_per_pixel(image.layout);
  // The minimum also keeps the side, which is divided by, above 0 when the dpi is 0 or 1.
  const std::size_t side = std::max<std::size_t>(dpi / 2, min_tile_side);
  StopPacer pacer(stop);
  const Image paper = TRY(measure_paper(image.view(), side, pacer));

  // A column lies at the same place among the tiles on every row.
  std::vector<BetweenTiles> columns(image.size.width);
  for (std::size_t x = 0; x < columns.size(); ++x) columns[x] = locate(x, side, paper.size.width);
  for (std::size_t y = 0; y < image.size.height; ++y) {
    TRY(pacer.advance(image.size.width));
    const BetweenTiles down = locate(y, side, paper.size.height);
    const ByteView above = paper.view().row(down.before);
    const ByteView below = paper.view().row(down.after);
    std::uint8_t* sample = image.row(y).data();
    for (const BetweenTiles& across : columns) {
      for (std::size_t channel = 0; channel < channels; ++channel, ++sample) {
        const std::size_t left = across.before * channels + channel;
        const std::size_t right = across.after * channels + channel;
        // Each level is at least 1, so their mix is never 0. A sample of 180 on paper of 240
        // becomes 180 * 255 / 240 = 191.25 before rounding, and one equal to the paper becomes
        // 255.
        const Corners levels{1.0 * above[left], 1.0 * above[right], 1.0 * below[left], 1.0 * below[right]};
        *sample = round_to_byte(*sample * 255 / levels.interpolate(across.fraction, down.fraction));
      }
    }
  }
  return image;
}

}  // namespace vexa::ocr
