/*
 * Decodes pattern dictionaries and draws halftone regions with them. The patterns stand side by
 * side in one wide bitmap. A region first decodes bit planes with one pixel per grid cell, then
 * joins a cell's bits into a pattern number and ORs that pattern's columns into the result at the
 * cell's place.
 */
#include "codecs/jbig2/halftone.h"

#include "codecs/jbig2/generic_region.h"

namespace vexa::codecs::jbig2 {
namespace {

// The flags of both segment types begin alike.
struct Coding {
  bool uses_mmr;
  GenericTemplate form;

  explicit Coding(unsigned flags)
      : uses_mmr(flag_bit(flags, 0)), form(nominal_template(flag_bits(flags, 1, 2))) {}
};

struct Grid {
  Size cells;
  Offset origin;  // Both in 1/256 of a pixel.
  Offset step;

  // Columns advance by (x, -y) and rows by (y, x), so the grid may be tilted. With origin 0 and
  // step (1024, 256), column 1 of row 0 lands at (4, -1) and column 0 of row 1 at (1, 4). The
  // shift rounds down, also for negative places.
  Offset position(std::int64_t column, std::int64_t row) const {
    return {(origin.x + row * step.y + column * step.x) >> 8,
            (origin.y + row * step.x - column * step.y) >> 8};
  }
};

// Annex C: the bit planes of the gray-scale image, the most significant first.
Result<std::vector<Jbig2Bitmap>> decode_planes(ByteView data, const Coding& coding, Size size, unsigned count,
                                               Jbig2Budget& budget) {
  std::vector<Jbig2Bitmap> planes;
  if (coding.uses_mmr) {
    while (planes.size() < count) planes.push_back(TRY(decode_terminated_mmr_bitmap(data, size, budget)));
  } else if (count > 0) {
    // One decoder serves all the planes, so its probability states carry over from one to the
    // next. MMR planes instead follow each other in the data, each with its own end code.
    MqDecoder decoder = TRY(MqDecoder::start(data, budget));
    while (planes.size() < count) planes.push_back(TRY(decode_generic_region(size, coding.form, decoder)));
  }
  return planes;
}

// The planes hold a Gray code.
std::int64_t gray_value_at(const std::vector<Jbig2Bitmap>& planes, std::int64_t column, std::int64_t row) {
  std::int64_t value = 0;
  // Each bit is XORed with the one decoded before it: planes 1, 1, 0 give binary 100, which is 4.
  for (const Jbig2Bitmap& plane : planes) value = value << 1 | ((value & 1) ^ plane.pixel(column, row));
  return value;
}

}  // namespace

Result<PatternDictionary> decode_pattern_dictionary(ByteReader reader, Jbig2Budget& budget) {
  Coding coding(TRY(reader.byte()));
  const Size pattern{TRY(reader.byte()), TRY(reader.byte())};
  // The field holds the largest pattern number. Widening it first keeps 0xFFFFFFFF + 1 from
  // wrapping to 0.
  const std::int64_t count = std::int64_t{TRY(reader.be<std::uint32_t>())} + 1;
  const Size size{count * pattern.width, pattern.height};
  if (coding.uses_mmr)
    return PatternDictionary{TRY(decode_mmr_bitmap(reader.rest(), size, budget)), pattern.width, count};
  // Points at the same column of the pattern to the left. This has to be set before decoding, as
  // the nominal place would give other contexts.
  coding.form.adaptive[0] = {-pattern.width, 0};
  MqDecoder decoder = TRY(MqDecoder::start(reader.rest(), budget));
  return PatternDictionary{TRY(decode_generic_region(size, coding.form, decoder)), pattern.width, count};
}

Result<Jbig2Bitmap> decode_halftone_region(Size size, ByteReader reader, const PatternDictionary& patterns,
                                           Jbig2Budget& budget) {
  const std::uint8_t flags = TRY(reader.byte());
  const bool skips = flag_bit(flags, 3);
  const unsigned combination = flag_bits(flags, 4, 3);
  const bool default_pixel = flag_bit(flags, 7);
  if (skips) return fail("unsupported JBIG2 halftone skipping");
  if (combination != 0) return fail("unsupported JBIG2 halftone combination operator {}", combination);
  const Grid grid{{TRY(reader.be<std::uint32_t>()), TRY(reader.be<std::uint32_t>())},
                  {TRY(reader.be<std::int32_t>()), TRY(reader.be<std::int32_t>())},
                  {TRY(reader.be<std::uint16_t>()), TRY(reader.be<std::uint16_t>())}};

  // A single pattern needs no planes, and the cells then all read as 0. No bitmap limits the grid
  // in that case, so the product below must be checked for overflow.
  const auto planes = TRY(
      decode_planes(reader.rest(), Coding(flags), grid.cells, index_bits(patterns.pattern_count), budget));
  Jbig2Bitmap region = TRY(new_bitmap(size, default_pixel, budget));
  const std::uint64_t pattern_area = patterns.pattern_width * patterns.collective.height;
  const std::uint64_t work = TRY(
      required(checked_mul(grid.cells.width, grid.cells.height, pattern_area), "JBIG2 number out of range"));
  TRY(budget.charge_steps(work));
  if (work == 0) return region;  // Rows without cells would cost time but no budget.

  for (std::int64_t row = 0; row < grid.cells.height; ++row) {
    for (std::int64_t column = 0; column < grid.cells.width; ++column) {
      TRY(budget.pace(pattern_area));
      const std::int64_t gray = gray_value_at(planes, column, row);
      // Five patterns take 3 bits, which can also say 5 to 7. Such a number must stop here,
      // because draw_columns does not check its columns against the source.
      if (gray >= patterns.pattern_count) return fail("unknown JBIG2 pattern");
      draw_columns(region, patterns.collective, gray * patterns.pattern_width, patterns.pattern_width,
                   grid.position(column, row));
    }
  }
  return region;
}

}  // namespace vexa::codecs::jbig2
