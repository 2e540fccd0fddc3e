/*
 * Makes the quantized coefficients of one block straight from the image. The pixels are composited
 * over white and converted to one component, transformed along rows and then columns, and divided
 * by the quantizers in zig-zag order.
 */
#include "codecs/jpeg/forward_transform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "codecs/sample_rows.h"

namespace vexa::codecs::jpeg {
namespace {

using Line = std::array<double, block_side>;
using Square = std::array<Line, block_side>;

// By position, then frequency.
Square cosine_table() {
  Square table;
  for (std::size_t x = 0; x < block_side; ++x) {
    // The factor 1/sqrt(2) that the DCT gives to frequency zero.
    table[x][0] = std::numbers::sqrt2 / 2;
    for (std::size_t u = 1; u < block_side; ++u)
      table[x][u] = std::cos((2 * x + 1) * u * std::numbers::pi / 16);
  }
  return table;
}

// Centred on zero. CMYK is stored inverted, as files with an Adobe marker have it.
double sample_of(Rgba pixel, JpegColor color, std::size_t component) {
  std::array<double, 3> rgb = {1.0 * pixel.red, 1.0 * pixel.green, 1.0 * pixel.blue};
  if (pixel.alpha != 255) {
    const double weight = pixel.alpha / 255.0;
    for (double& channel : rgb) channel = channel * weight + 255 * (1 - weight);
  }
  const auto [red, green, blue] = rgb;
  if (color == JpegColor::cmyk) {
    // The lightest channel is the inverted black, and the others are scaled by it: (200, 100, 0)
    // gives 255, 127.5, 0 and 200 before centring. Pure black would divide by zero, so it gets no
    // other ink.
    const double lightest = std::max({red, green, blue});
    if (component == 3) return lightest - 128;
    return lightest == 0 ? 127 : 255 * rgb[component] / lightest - 128;
  }
  if (component == 0) return luma(red, green, blue) - 128;
  // The chroma weights add up to zero, so these are centred already.
  if (component == 1) return -0.168736 * red - 0.331264 * green + 0.5 * blue;
  return 0.5 * red - 0.418688 * green - 0.081312 * blue;
}

// The DCT of T.81, A.3.3, along each row; the results become the columns.
Square transform_and_transpose(const Square& input) {
  static const Square cosines = cosine_table();
  Square output;
  for (std::size_t y = 0; y < block_side; ++y) {
    Line sums{};
    for (std::size_t x = 0; x < block_side; ++x) {
#pragma GCC unroll 8
      for (std::size_t u = 0; u < block_side; ++u) sums[u] += cosines[x][u] * input[y][x];
    }
    for (std::size_t u = 0; u < block_side; ++u) output[u][y] = 0.5 * sums[u];
  }
  return output;
}

// Halves go up for negative values too: -2.5 becomes -2.
std::int32_t round_half_up(double value) {
  const double below = std::floor(value);
  return saturating_cast<std::int32_t>(value - below >= 0.5 ? below + 1 : below);
}

}  // namespace

CoefficientBlock transform_block(const JpegEncodeRequest& request, std::size_t component, std::size_t column,
                                 std::size_t row, const QuantTable& table) {
  const RgbaView& image = request.image;
  Square samples;
  for (std::size_t y = 0; y < block_side; ++y) {
    // Blocks that reach past the image repeat its last row and column.
    const ByteView pixels = image.row(std::min(row * block_side + y, image.height - 1));
    for (std::size_t x = 0; x < block_side; ++x) {
      const Rgba pixel = pixel_at(pixels, std::min(column * block_side + x, image.width - 1));
      samples[y][x] = sample_of(pixel, request.color, component);
    }
  }
  // The second pass handles the columns and also undoes the transposition of the first.
  const Square frequencies = transform_and_transpose(transform_and_transpose(samples));
  CoefficientBlock block;
  for (std::size_t k = 0; k < block_size; ++k) {
    // Index 2, for example, is position 8: row 1, column 0.
    block[k] = round_half_up(frequencies[natural_position[k] / block_side][natural_position[k] % block_side] /
                             table[k]);
  }
  return block;
}

}  // namespace vexa::codecs::jpeg
