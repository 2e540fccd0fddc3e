/*
 * Decodes bitmaps one pixel at a time with the MQ decoder. The neighbours of a pixel are packed
 * into a number, its context, which picks the probability state that its bit is decoded with.
 * Generic regions take the neighbours from the row itself and the two above it, refinements also
 * from a finished reference bitmap. Rows therefore run from top to bottom and pixels from left to
 * right, and adaptive pixels are checked to lie behind the current one before the first row is
 * begun.
 */
#include "codecs/jbig2/generic_region.h"

#include <algorithm>

namespace vexa::codecs::jbig2 {
namespace {

constexpr std::string_view misplaced_pixel = "JBIG2 adaptive pixel lies ahead of its pixel";

// The neighbours in one row: `length` pixels that end `reach` to the right of the current one.
struct Span {
  unsigned length;
  int reach;
};

// With the adaptive pixels at their nominal places, a context is three such spans end to end (Figures 3 to
// 6), and so slides along with the pixel. An adaptive pixel that has moved keeps its bit.
struct TemplateShape {
  Span two_above;
  Span above;
  unsigned left;
  unsigned typical_context;  // Figures 8 to 11.
  std::size_t adaptive_count;
  std::array<Offset, 4> nominal;

  // Gives the context bit of a nominal place in one of the two rows above, counted from the
  // lowest. In template 0, (3, -1) has bit 4 + 3 - 3 = 4, just above the four left pixels, and
  // (-2, -2) has bit 4 + 7 + 2 + 2 = 15, the highest.
  constexpr unsigned bit_of(Offset pixel) const {
    return left + (pixel.y == -1 ? above.reach : above.length + two_above.reach) - pixel.x;
  }
};

// The three lengths add up to 16, 13, 10 and 10 bits, so a context stays within the 65,536 states
// of a family.
constexpr TemplateShape shapes[4] = {
    {{5, 2}, {7, 3}, 4, 0x9B25, 4, {{{3, -1}, {-3, -1}, {2, -2}, {-2, -2}}}},
    {{4, 2}, {6, 3}, 3, 0x0795, 1, {{{3, -1}}}},
    {{3, 1}, {5, 2}, 2, 0x00E5, 1, {{{2, -1}}}},
    {{0, 0}, {6, 2}, 4, 0x0195, 1, {{{2, -1}}}},
};

// An adaptive pixel away from its nominal place, with the context bit that it takes over. Those
// still in place need no entry, because the spans already cover them.
struct MovedPixel {
  Offset offset;
  unsigned bit;
};

// True for pixels that are decoded before the current one: (5, -1) and (-1, 0) pass, (0, 0) and
// (1, 0) do not.
bool precedes_current(Offset pixel) { return pixel.y < 0 || (pixel.y == 0 && pixel.x < 0); }

Status read_adaptive_pixels(ByteReader& reader, std::span<Offset> pixels) {
  for (Offset& pixel : pixels) pixel = {TRY(reader.be<std::int8_t>()), TRY(reader.be<std::int8_t>())};
  return {};
}

// Three bytes of an earlier row, centred on the byte that is being decoded.
class RowWindow {
 public:
  // Loads the row's first byte ahead. The advance before each output byte then brings in the byte
  // to the right, which leaves the byte above the current one in bits 15 to 8. Rows outside the
  // bitmap and bytes past the end count as 0.
  explicit RowWindow(ByteView row) : row_(row) { advance(); }

  void advance() {
    bits_ = bits_ << 8 | (next_ < row_.size() ? row_[next_] : 0);
    ++next_;
  }

  unsigned neighbours(Span span, int bit) const {
    // For bit 0 and a span of 7 that reaches 3, the shift is 12 and bits 12 to 18 remain, the
    // pixels from 3 right to 3 left. The smallest shift, at bit 7, is still 5.
    return bits_ >> (15 - bit - span.reach) & ((1U << span.length) - 1);
  }

 private:
  ByteView row_;
  std::size_t next_ = 0;
  std::uint32_t bits_ = 0;
};

template <unsigned Number>
Status decode_row(Jbig2Bitmap& bitmap, std::int64_t y, std::span<const MovedPixel> moved,
                  std::uint8_t* contexts, MqDecoder& decoder) {
  constexpr TemplateShape shape = shapes[Number];
  RowWindow two_above(bitmap.row_or_none(y - 2));
  RowWindow above(bitmap.row_or_none(y - 1));
  std::uint8_t* out = bitmap.row(y);
  // Collects the row's pixels, the newest lowest, so its low bits are the left neighbours.
  // Starting at 0 makes the pixels before the row white.
  unsigned decoded = 0;
  for (std::int64_t x = 0; x < bitmap.width; x += 8, ++out) {
    const auto count = static_cast<int>(std::min<std::int64_t>(8, bitmap.width - x));
    TRY(decoder.budget().charge_steps(count));
    two_above.advance();
    above.advance();
    for (int bit = 0; bit < count; ++bit) {
      unsigned context = two_above.neighbours(shape.two_above, bit) << shape.above.length |
                         above.neighbours(shape.above, bit);
      context = context << shape.left | (decoded & ((1U << shape.left) - 1));
      // Replaces the bit that the spans took from the nominal place with the pixel at the new one.
      for (const MovedPixel& pixel : moved) {
        context = (context & ~(1U << pixel.bit)) | bitmap.pixel(x + bit + pixel.offset.x, y + pixel.offset.y)
                                                       << pixel.bit;
      }
      // The byte is stored after every pixel, not once for eight, because a moved adaptive pixel
      // may lie in the same row and is read from the bitmap.
      decoded = decoded << 1 | decoder.decode_bit(contexts[context]);
      *out = static_cast<std::uint8_t>(decoded << (7 - bit));
    }
  }
  return {};
}

// The pixels left of, at and right of a position that moves along one row.
class Triple {
 public:
  // Starts one step short: the first call of next() adds the pixel right of the start and so
  // returns the three around it.
  Triple(const Jbig2Bitmap& bitmap, Offset start)
      : bitmap_(bitmap),
        at_(start),
        bits_(bitmap.pixel(start.x - 1, start.y) << 1 | bitmap.pixel(start.x, start.y)) {}

  unsigned next() { return bits_ = (bits_ << 1 | bitmap_.pixel(++at_.x, at_.y)) & 7; }

 private:
  const Jbig2Bitmap& bitmap_;
  Offset at_;
  unsigned bits_;
};

// Figures 12 and 13. `origin` is the pixel of the reference that lies under the row's first.
Status refine_row(Jbig2Bitmap& bitmap, std::int64_t y, const RefinementTemplate& form,
                  const Jbig2Bitmap& reference, Offset origin, std::uint8_t* contexts, MqDecoder& decoder) {
  Triple own_above(bitmap, {0, y - 1});
  Triple reference_above(reference, {origin.x, origin.y - 1});
  Triple reference_level(reference, origin);
  Triple reference_below(reference, {origin.x, origin.y + 1});
  const auto [own_adaptive, reference_adaptive] = form.adaptive;
  std::uint8_t* const out = bitmap.row(y);
  unsigned left = 0;
  for (std::int64_t x = 0; x < bitmap.width; ++x) {
    TRY(decoder.budget().charge_steps(1));
    // These 4 bits grow to 13 in template 0 and to 10 in template 1.
    unsigned context = left << 3 | reference_level.next();
    const auto add = [&](unsigned bits, unsigned count) {
      context = context << count | (bits & ((1U << count) - 1));
    };
    if (form.number == 0) {
      // Keeping two of the three bits drops the left pixel. Every Triple must move once per column
      // in either branch, even where a single bit of it is used, or it would fall behind x.
      add(own_above.next(), 2);
      add(reference_above.next(), 2);
      add(reference_below.next(), 3);
      add(bitmap.pixel(x + own_adaptive.x, y + own_adaptive.y), 1);
      add(reference.pixel(origin.x + x + reference_adaptive.x, origin.y + reference_adaptive.y), 1);
    } else {
      add(own_above.next(), 3);
      add(reference_above.next() >> 1, 1);
      add(reference_below.next(), 2);
    }
    left = decoder.decode_bit(contexts[context]);
    // Sets bits by OR, which relies on the bitmap having started out white.
    out[x / 8] |= left << (7 - x % 8);
  }
  return {};
}

}  // namespace

GenericTemplate nominal_template(unsigned number) { return {number, shapes[number].nominal}; }

Result<GenericTemplate> read_generic_template(ByteReader& reader, unsigned number) {
  GenericTemplate form{number};
  // Template 0 reads four pairs, the others one. The remaining places stay at zero and are not
  // looked at later.
  TRY(read_adaptive_pixels(reader, std::span(form.adaptive).first(shapes[number].adaptive_count)));
  return form;
}

Result<RefinementTemplate> read_refinement_template(ByteReader& reader, unsigned number) {
  RefinementTemplate form{number};
  if (number == 0) TRY(read_adaptive_pixels(reader, form.adaptive));
  return form;
}

Result<Jbig2Bitmap> decode_generic_region(Size size, const GenericTemplate& form, MqDecoder& decoder) {
  constexpr std::array row_decoders = {decode_row<0>, decode_row<1>, decode_row<2>, decode_row<3>};
  const TemplateShape& shape = shapes[form.number];
  std::vector<MovedPixel> moved;
  for (std::size_t i = 0; i < shape.adaptive_count; ++i) {
    if (!precedes_current(form.adaptive[i])) return fail(misplaced_pixel);
    if (form.adaptive[i] != shape.nominal[i])
      moved.push_back({form.adaptive[i], shape.bit_of(shape.nominal[i])});
  }

  Jbig2Bitmap bitmap = TRY(new_bitmap(size, false, decoder.budget()));
  std::uint8_t* const contexts = TRY(decoder.contexts(Family::gb));
  unsigned repeats_row = 0;
  for (std::int64_t y = 0; y < size.height; ++y) {
    if (form.typical_prediction) {
      TRY(decoder.budget().charge_steps(1));
      // The decoded bit toggles the state instead of giving it: bits 1, 0, 1 repeat two rows and
      // decode the third.
      repeats_row ^= decoder.decode_bit(contexts[shape.typical_context]);
    }
    if (repeats_row != 0) {
      // Above the first row there is nothing to copy, so a repeated first row stays white.
      std::ranges::copy(bitmap.row_or_none(y - 1), bitmap.row(y));
    } else {
      TRY(row_decoders[form.number](bitmap, y, moved, contexts, decoder));
    }
  }
  return bitmap;
}

Result<Jbig2Bitmap> decode_refinement_region(Size size, const RefinementTemplate& form,
                                             const Jbig2Bitmap& reference, Offset reference_at,
                                             MqDecoder& decoder) {
  // The second adaptive pixel needs no check, since it lies in the reference, which is already
  // complete.
  if (form.number == 0 && !precedes_current(form.adaptive[0])) return fail(misplaced_pixel);
  Jbig2Bitmap bitmap = TRY(new_bitmap(size, false, decoder.budget()));
  std::uint8_t* const contexts = TRY(decoder.contexts(Family::gr));
  for (std::int64_t y = 0; y < size.height; ++y) {
    // With the reference at (2, 1), row 1 starts at its pixel (-2, 0). Places outside the
    // reference read as 0.
    TRY(refine_row(bitmap, y, form, reference, {-reference_at.x, y - reference_at.y}, contexts, decoder));
  }
  return bitmap;
}

Result<Jbig2Bitmap> decode_generic_segment(Size size, ByteReader reader, Jbig2Budget& budget) {
  const std::uint8_t flags = TRY(reader.byte());
  const bool uses_mmr = flag_bit(flags, 0);
  if (uses_mmr) return decode_mmr_bitmap(reader.rest(), size, budget);
  // The adaptive pixels are stored between the flags and the coded data, so they must be read
  // before rest() is taken. Flags 0x0A mean template 1 with typical prediction.
  GenericTemplate form = TRY(read_generic_template(reader, flag_bits(flags, 1, 2)));
  form.typical_prediction = flag_bit(flags, 3);
  MqDecoder decoder = TRY(MqDecoder::start(reader.rest(), budget));
  return decode_generic_region(size, form, decoder);
}

}  // namespace vexa::codecs::jbig2
