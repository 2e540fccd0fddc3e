/*
 * Creates packed bitmaps, blank or from fax data, and ORs or XORs one onto another through 64-bit
 * windows. Creating one checks its size and pays the budget for it before any pixels are made.
 * Drawing first clips the source to the target, so the inner loops need no test per pixel.
 */
#include "codecs/jbig2/bitmap.h"

#include <algorithm>
#include <functional>

#include "base/bit_reader.h"
#include "codecs/fax/decoder.h"

namespace vexa::codecs::jbig2 {
namespace {

// Returns the size of the rows in bytes.
Result<std::uint64_t> charge_bitmap(Size size, Jbig2Budget& budget) {
  // Keeps tiny bitmaps from being almost free: one of 1 by 1 pixel costs 65 bytes and one step.
  constexpr std::uint64_t overhead = 64;
  for (const std::int64_t side : {size.width, size.height}) {
    // Must come before the products below: with both sides under 2^31, the area stays under 2^62
    // and cannot overflow.
    if (side < 1 || !std::in_range<std::int32_t>(side)) return fail("invalid JBIG2 bitmap size");
  }
  const std::uint64_t bytes = ceil_div(size.width, 8) * size.height;
  TRY(budget.charge_steps(size.width * size.height));
  TRY(budget.charge_bytes(bytes + overhead));
  return bytes;
}

// The fax decoder paces itself, so each of its polls goes through.
StopTest stop_test_of(Jbig2Budget& budget) {
  return StopTest([&budget] { return budget.pace(unlimited); });
}

// The part of a source that lands on the target, in the source's coordinates.
struct Overlap {
  Offset start;
  Offset end;

  // A source 10 wide at x = -3 on a target 5 wide keeps columns 3 to 7: start is 3 and end is
  // min(10, 5 + 3) = 8.
  Overlap(const Jbig2Bitmap& target, Size source, Offset at)
      : start{std::max<std::int64_t>(0, -at.x), std::max<std::int64_t>(0, -at.y)},
        end{std::min(source.width, target.width - at.x), std::min(source.height, target.height - at.y)} {}

  std::uint64_t area() const {
    return start.x < end.x && start.y < end.y ? (end.x - start.x) * (end.y - start.y) : 0;
  }
};

// Under OR and XOR a 0 bit leaves the target as it is, so a window may reach into the padding or
// the next row. Near the end of the data, where eight bytes no longer fit, it goes on byte by
// byte.
template <typename Operator>
void combine_window(MutableByteView data, std::size_t first, std::uint64_t bits, Operator combine) {
  if (first + 8 <= data.size()) [[likely]] {
    store_be<std::uint64_t>(&data[first], combine(load_be<std::uint64_t>(&data[first]), bits));
    return;
  }
  for (std::size_t i = first; i < data.size(); ++i, bits <<= 8) data[i] = combine(data[i], bits >> 56);
}

template <typename Operator>
void combine_overlap(Jbig2Bitmap& target, const Jbig2Bitmap& source, std::int64_t first_column,
                     const Overlap& overlap, Offset at, Operator combine) {
  constexpr std::int64_t chunk = 56;  // What a window holds at any alignment.
  // An overlap without columns would still loop over its rows, though a charge by area was
  // nothing.
  if (overlap.area() == 0) return;
  for (std::int64_t y = overlap.start.y; y < overlap.end.y; ++y) {
    for (std::int64_t x = overlap.start.x; x < overlap.end.x; x += chunk) {
      const std::uint64_t from = 8 * y * source.stride() + first_column + x;
      const std::uint64_t to = 8 * (at.y + y) * target.stride() + at.x + x;
      // Keeps the top bits for the columns that are left: 10 of them give ten ones, then zeros.
      const std::uint64_t mask = ~(unlimited >> std::min(chunk, overlap.end.x - x));
      // From bit 13 to bit 3, this loads at byte 1, shifts left by 5 to bring the first pixel to
      // the top, then right by 3.
      combine_window(target.data, to / 8, (load_window(source.data, from / 8) << from % 8 & mask) >> to % 8,
                     combine);
    }
  }
}

}  // namespace

Result<Jbig2Bitmap> new_bitmap(Size size, bool fill, Jbig2Budget& budget) {
  const std::uint64_t bytes = TRY(charge_bitmap(size, budget));
  return Jbig2Bitmap{size.width, size.height, Bytes(bytes, fill ? 0xFF : 0)};
}

Result<Jbig2Bitmap> decode_mmr_bitmap(ByteView data, Size size, Jbig2Budget& budget) {
  const std::uint64_t bytes = TRY(charge_bitmap(size, budget));
  Bytes rows =
      TRY(ccitt_fax_decode(data, {FaxCoding::group4}, size.width, bytes, bytes, stop_test_of(budget)));
  return Jbig2Bitmap{size.width, size.height, std::move(rows)};
}

Result<Jbig2Bitmap> decode_terminated_mmr_bitmap(ByteView& data, Size size, Jbig2Budget& budget) {
  const std::uint64_t bytes = TRY(charge_bitmap(size, budget));
  MmrRegion region = TRY(mmr_decode_region(data, size.width, size.height, bytes, stop_test_of(budget)));
  data = data.subspan(region.consumed);
  return Jbig2Bitmap{size.width, size.height, std::move(region.rows)};
}

Status compose_bitmap(Jbig2Bitmap& target, const Jbig2Bitmap& source, Offset at, Combination combination,
                      Jbig2Budget& budget) {
  if (combination != Combination::bit_or && combination != Combination::bit_xor) {
    return fail("unsupported JBIG2 combination operator {}", static_cast<unsigned>(combination));
  }
  const Overlap overlap(target, {source.width, source.height}, at);
  TRY(budget.charge_steps(overlap.area()));
  if (combination == Combination::bit_or) {
    combine_overlap(target, source, 0, overlap, at, std::bit_or{});
  } else {
    combine_overlap(target, source, 0, overlap, at, std::bit_xor{});
  }
  return {};
}

void draw_columns(Jbig2Bitmap& target, const Jbig2Bitmap& source, std::int64_t first_column,
                  std::int64_t width, Offset at) {
  // Clips against the target alone: the caller must keep the chosen columns within the source.
  combine_overlap(target, source, first_column, Overlap(target, {width, source.height}, at), at,
                  std::bit_or{});
}

}  // namespace vexa::codecs::jbig2
