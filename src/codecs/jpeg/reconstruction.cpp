/*
 * Turns quantised coefficients into samples, and the samples of all components into rows of
 * four-byte pixels. reconstruct_block runs a fixed-point inverse DCT down the columns and then
 * along the rows of one block. assemble_pixels needs the samples complete: for each image row, one
 * Upsampler per component supplies a full-width line, and the lines are then either converted from
 * YCbCr or merely interleaved.
 */
#include "codecs/jpeg/reconstruction.h"

#include <algorithm>

#include "base/arithmetic.h"
#include "base/large_buffer.h"

namespace vexa::codecs::jpeg {
namespace {

using Line = std::array<std::int64_t, block_side>;

// The inverse DCT of one line, scaled by 2^13 * sqrt(8) and then rounded by `Shift` bits, in the twelve
// multiplications of Loeffler, Ligtenberg and Moschytz (ICASSP 1989).
template <int Shift>
[[gnu::always_inline]] inline Line inverse_dct(const Line& f) {
  constexpr std::int64_t half = 1 << (Shift - 1);
  // The rounding term goes in here once, because each even value contains exactly one of sum and
  // difference, and each result exactly one even value.
  const std::int64_t sum = (f[0] + f[4]) * 8192 + half;
  const std::int64_t difference = (f[0] - f[4]) * 8192 + half;
  const std::int64_t rotated = (f[2] + f[6]) * 4433;
  const std::int64_t outer = rotated + f[2] * 6270;
  const std::int64_t inner = rotated - f[6] * 15137;
  const std::int64_t even[4] = {sum + outer, difference + inner, difference - inner, sum - outer};

  const std::int64_t shared = (f[1] + f[3] + f[5] + f[7]) * 9633;
  const std::int64_t of_1_7 = (f[1] + f[7]) * -7373;
  const std::int64_t of_3_5 = (f[3] + f[5]) * -20995;
  const std::int64_t of_3_7 = (f[3] + f[7]) * -16069 + shared;
  const std::int64_t of_1_5 = (f[1] + f[5]) * -3196 + shared;
  const std::int64_t odd[4] = {f[1] * 12299 + of_1_7 + of_1_5, f[3] * 25172 + of_3_5 + of_3_7,
                               f[5] * 16819 + of_3_5 + of_1_5, f[7] * 2446 + of_1_7 + of_3_7};
  Line result;
#pragma GCC unroll 4
  for (std::size_t x = 0; x < 4; ++x) {
    result[x] = (even[x] + odd[x]) >> Shift;
    result[7 - x] = (even[x] - odd[x]) >> Shift;
  }
  return result;
}

std::uint8_t level_shift(std::int64_t value) {
  return static_cast<std::uint8_t>(std::min<std::int64_t>(std::max<std::int64_t>(value + 128, 0), 255));
}

// Gives the rows of one component at the resolution of the image.
class Upsampler {
 public:
  // interpolate_across writes two pixels for each sample, so an image 5 wide, with 3 samples,
  // needs a sixth byte.
  Upsampler(const Frame& frame, const JpegComponent& component)
      : frame_(frame), component_(component), row_(frame.width + 1), blend_(component.width + 2) {}

  // The pointer leads into the component's samples or into row_, so it holds only until the next
  // call on the same object.
  const std::uint8_t* row(std::size_t y) {
    const bool full_h = frame_.max_h == component_.h;
    const bool full_v = frame_.max_v == component_.v;
    // Components one or two samples wide are replicated across instead.
    const bool half_h = frame_.max_h == 2 * component_.h && component_.width > 2;
    const bool half_v = frame_.max_v == 2 * component_.v;
    const std::size_t nearest_y = y * component_.v / frame_.max_v;
    // With half the rows, image row 4 lies nearest to row 2 and leans towards row 1, while row 5
    // leans towards row 3. At the top and bottom the edge row stands in for its missing neighbour.
    const std::size_t other_y =
        y % 2 == 1 ? std::min(nearest_y + 1, component_.height - 1) : saturating_sub(nearest_y, 1);
    const std::uint8_t* nearest = &component_.samples[nearest_y * component_.stride()];
    const std::uint8_t* other = &component_.samples[other_y * component_.stride()];

    if (half_h && half_v) return interpolate_across(nearest, other, 8, 7);
    // The same row twice makes each blend four times its sample, so 4 and 8 act as biases of 1 and
    // 2 in a division by 4.
    if (half_h && full_v) return interpolate_across(nearest, nearest, 4, 8);
    if (full_h && half_v) return interpolate_down(nearest, other, 1 + y % 2);
    return full_h ? nearest : replicate(nearest);
  }

 private:
  // Triangular weights of 3 and 1 in both directions. The rounding alternates, so that it has no bias.
  const std::uint8_t* interpolate_across(const std::uint8_t* nearest, const std::uint8_t* other,
                                         std::uint16_t even_bias, std::uint16_t odd_bias) {
    const std::size_t width = component_.width;
    std::uint16_t* const blend = blend_.data();
    std::uint8_t* const out = row_.data();
    for (std::size_t x = 0; x < width; ++x) blend[x + 1] = 3 * nearest[x] + other[x];
    blend[0] = blend[1];
    blend[width + 1] = blend[width];
    for (std::size_t x = 0; x < width; ++x) {
      // Neighbouring blends of 400 and 200, from samples of 100 and 50, give 1408 >> 4 = 88. The
      // largest sum, 4 * 1020 + 8 = 4088, fits 16 bits.
      out[2 * x] = static_cast<std::uint16_t>(3 * blend[x + 1] + blend[x] + even_bias) >> 4;
      out[2 * x + 1] = static_cast<std::uint16_t>(3 * blend[x + 1] + blend[x + 2] + odd_bias) >> 4;
    }
    return out;
  }

  const std::uint8_t* interpolate_down(const std::uint8_t* nearest, const std::uint8_t* other,
                                       std::uint16_t bias) {
    std::uint8_t* const out = row_.data();
    for (std::size_t x = 0, width = frame_.width; x < width; ++x)
      out[x] = (3 * nearest[x] + other[x] + bias) >> 2;
    return out;
  }

  const std::uint8_t* replicate(const std::uint8_t* nearest) {
    for (std::size_t x = 0; x < frame_.width; ++x) row_[x] = nearest[x * component_.h / frame_.max_h];
    return row_.data();
  }

  const Frame& frame_;
  const JpegComponent& component_;
  Bytes row_;
  std::vector<std::uint16_t> blend_;  // With its two ends repeated.
};

using Channels = std::array<const std::uint8_t*, 4>;

void interleave(Channels in, std::size_t width, std::uint8_t* __restrict out) {
  for (std::size_t x = 0; x < width; ++x) {
#pragma GCC unroll 4
    for (std::size_t channel = 0; channel < 4; ++channel) out[4 * x + channel] = in[channel][x];
  }
}

// JFIF's conversion, with factors in units of 2^-16. Their whole parts are added separately, which leaves
// 16-bit multiplications that vectorise well. `mask` inverts the colours when it is 0xFF.
void convert_ycbcr(Channels in, std::size_t width, std::uint8_t mask, std::uint8_t* __restrict out) {
  constexpr int one = 1 << 16;
  const auto rounded = [](int scaled) { return static_cast<std::int16_t>((scaled + one / 2) >> 16); };
  const auto finish = [mask](int value) -> std::uint8_t {
    return std::min<std::int16_t>(std::max<std::int16_t>(value, 0), 255) ^ mask;
  };
  for (std::size_t x = 0; x < width; ++x) {
    const std::int16_t y = in[0][x];
    const std::int16_t cb = in[1][x] - 128;
    const std::int16_t cr = in[2][x] - 128;
    // 91881 stands for 1.402 and does not fit 16 signed bits, but less one whole it is 26345. For
    // cr = 100 the whole part gives 100 and the rest 40, against an exact 140.2.
    out[4 * x] = finish(y + cr + rounded((91881 - one) * cr));
    out[4 * x + 1] = finish(y - cr - rounded(22554 * cb + (46802 - one) * cr));
    out[4 * x + 2] = finish(y + 2 * cb + rounded((116130 - 2 * one) * cb));
    out[4 * x + 3] = in[3][x];
  }
}

}  // namespace

void reconstruct_block(std::span<const std::int32_t> coefficients, const QuantTable& table,
                       std::uint8_t* samples, std::size_t stride) {
  const auto dequantized = [&](std::size_t k) -> std::int64_t {
    // The clamp to 32 bits keeps the 64-bit sums of both passes from overflowing.
    return saturating_cast<std::int32_t>(std::int64_t{coefficients[k]} * table[k]);
  };
  // A lone DC coefficient gives a flat block at an eighth of its value, exactly as the two passes
  // would. A dequantised 160 gives 20, and 148 after the level shift.
  if (coefficients.size() == 1) {
    const std::uint8_t level = level_shift((dequantized(0) + 4) >> 3);
    for (std::size_t y = 0; y < block_side; ++y) std::fill_n(samples + y * stride, block_side, level);
    return;
  }

  std::array<Line, block_side> columns{};
  for (std::size_t k = 0; k < coefficients.size(); ++k) {
    columns[natural_position[k] % block_side][natural_position[k] / block_side] = dequantized(k);
  }
  // The two shifts add up to 29 bits, which is the square of the scale 2^13 * sqrt(8). Taking only
  // 11 here leaves two more bits of precision for the second pass.
  for (Line& column : columns) column = inverse_dct<11>(column);
  for (std::size_t y = 0; y < block_side; ++y, samples += stride) {
    Line row;
#pragma GCC unroll 8
    for (std::size_t u = 0; u < block_side; ++u) row[u] = columns[u][y];
    row = inverse_dct<18>(row);
#pragma GCC unroll 8
    for (std::size_t x = 0; x < block_side; ++x) samples[x] = level_shift(row[x]);
  }
}

// Needs one to four components, since the first is read unconditionally and Channels has four
// entries.
Result<Bytes> assemble_pixels(const Frame& frame, bool transform, StopPacer& pacer) {
  std::vector<Upsampler> planes;
  planes.reserve(frame.components.size());
  for (const JpegComponent& component : frame.components) planes.emplace_back(frame, component);
  const Bytes opaque(frame.width, 255);
  Bytes row(4 * frame.width);
  Bytes pixels;
  reserve_large(pixels, row.size() * frame.height);
  for (std::size_t y = 0; y < frame.height; ++y) {
    TRY(pacer.advance(frame.width));
    const std::uint8_t* first = planes[0].row(y);
    // A single component fills all three colours. The fourth channel stays at 255 unless a fourth
    // component replaces it.
    Channels channels = {first, first, first, opaque.data()};
    for (std::size_t i = 1; i < planes.size(); ++i) channels[i] = planes[i].row(y);
    if (transform && planes.size() > 1) {
      // Four transformed components are YCCK, whose first three convert to the complements of CMY.
      // The mask turns them back, and K passes unchanged.
      convert_ycbcr(channels, frame.width, planes.size() == 4 ? 0xFF : 0, row.data());
    } else {
      interleave(channels, frame.width, row.data());
    }
    append(pixels, row);
  }
  return pixels;
}

}  // namespace vexa::codecs::jpeg
