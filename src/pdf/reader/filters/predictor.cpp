/*
 * Turns rows of differences back into samples, inside the buffer that a decoder has just filled.
 * The parameters are first reduced to a RowLayout, whose byte lengths drive the loops over the
 * rows. A TIFF row depends on its own earlier pixels alone, while a PNG row may also need the
 * restored row above it, so rows are handled from top to bottom. Both loops poll the budget before
 * each row and return the length to which the buffer is then cut.
 */
#include "pdf/reader/filters/predictor.h"

#include <bit>
#include <cstring>

#include "base/arithmetic.h"
#include "codecs/png_filter.h"

namespace vexa::pdf {
namespace {

constexpr std::uint32_t tiff_predictor = 2;
constexpr std::uint32_t first_png_predictor = 10;
constexpr std::uint32_t last_png_predictor = 15;

struct RowLayout {
  std::size_t colors = 0;
  std::size_t bits = 0;  // Of one sample.
  std::size_t samples = 0;
  std::size_t row_length = 0;
  std::size_t pixel_length = 0;
};

Result<std::uint32_t> positive_integer(double value) {
  // A value that the cast changes is refused: 2.5 does not equal its integer, and -1 saturates to
  // 0.
  const auto integer = saturating_cast<std::uint32_t>(value);
  if (integer == 0 || integer != value) return fail("invalid predictor parameter");
  return integer;
}

Result<RowLayout> read_layout(PdfDocument& document, const PdfObject& parameters) {
  const auto read = [&](std::string_view key, double otherwise) -> Result<std::uint32_t> {
    return positive_integer(TRY(read_decode_param(document, parameters, key, otherwise)));
  };
  RowLayout layout;
  layout.colors = TRY(read("Colors", 1));
  layout.bits = TRY(read(parameters.get("BitsPerComponent").is_null() ? "BPC" : "BitsPerComponent", 8));
  // Both factors fit in 32 bits, so their product fits a 64-bit size_t. The further multiplication
  // by `bits` could overflow and is checked.
  layout.samples = layout.colors * TRY(read("Columns", 1));
  if (!std::has_single_bit(layout.bits) || layout.bits > 16) return fail("invalid predictor sample size");
  // Rows are padded to whole bytes: 5 columns of 3 colours at 4 bits are 15 samples, or 60 bits,
  // and take 8 bytes.
  layout.row_length =
      ceil_div(TRY(required(checked_mul(layout.samples, layout.bits), "predictor row too long")), 8);
  // Rounded up, so that it is at least 1 for PNG filters, which work on bytes: one colour of 1 bit
  // still gives 1.
  layout.pixel_length = ceil_div(layout.colors * layout.bits, 8);
  if (layout.row_length > document.budget().decoded_allowance()) return document.budget().refuse_decoded();
  return layout;
}

// For samples of 1, 2 or 4 bits.
void undo_packed_differences(MutableByteView row, const RowLayout& layout) {
  const unsigned mask = (1U << layout.bits) - 1;
  // Samples are packed from the high bit down. With 2 bits, sample 5 starts at bit 10, so it lies
  // in byte 1 with a shift of 8 - 2 - 2 = 4.
  const auto shift = [&](std::size_t index) { return 8 - layout.bits - index * layout.bits % 8; };
  const auto byte = [&](std::size_t index) -> std::uint8_t& { return row[index * layout.bits / 8]; };
  const auto sample = [&](std::size_t index) { return byte(index) >> shift(index) & mask; };
  for (std::size_t i = layout.colors; i < layout.samples; ++i) {
    // Sums wrap within the sample: with 4 bits, 9 + 10 = 19 becomes 3.
    const unsigned sum = (sample(i) + sample(i - layout.colors)) & mask;
    byte(i) = (byte(i) & ~(mask << shift(i))) | sum << shift(i);
  }
  // Clears the padding after the last sample. Three samples of 2 bits end at shift 2, so the low
  // two bits become zero.
  row.back() &= 0xFF << shift(layout.samples - 1);
}

template <typename Sample>
void undo_differences(MutableByteView row, std::size_t pixel_length) {
  // Starts at the second pixel, since the first is stored as it is. The sum wraps to the sample's
  // size: 200 + 100 gives 44 in 8 bits.
  for (std::size_t i = pixel_length; i < row.size(); i += sizeof(Sample)) {
    store_be<Sample>(&row[i], load_be<Sample>(&row[i]) + load_be<Sample>(&row[i - pixel_length]));
  }
}

// Both give the length of the result.
Result<std::size_t> undo_tiff(MutableByteView data, const RowLayout& layout, PdfBudget& budget) {
  const std::size_t rows = data.size() / layout.row_length;
  for (std::size_t y = 0; y < rows; ++y) {
    TRY(budget.poll(layout.samples));
    const MutableByteView row = data.subspan(y * layout.row_length, layout.row_length);
    switch (layout.bits) {
      case 8: undo_differences<std::uint8_t>(row, layout.pixel_length); break;
      case 16: undo_differences<std::uint16_t>(row, layout.pixel_length); break;
      default: undo_packed_differences(row, layout);
    }
  }
  return rows * layout.row_length;
}

Result<std::size_t> undo_png(MutableByteView data, const RowLayout& layout, PdfBudget& budget) {
  const std::size_t stride = layout.row_length + 1;
  const std::size_t rows = data.size() / stride;
  ByteView previous;
  for (std::size_t y = 0; y < rows; ++y) {
    TRY(budget.poll(stride));
    // Must be read before the move below, which can overwrite it.
    const std::uint8_t filter_type = data[y * stride];
    const MutableByteView row = data.subspan(y * layout.row_length, layout.row_length);
    // Dropping the type bytes packs the rows towards the front. With 4-byte rows, row 2 moves from
    // offset 11 to offset 8, so source and target can overlap, but rows not yet read stay intact.
    std::memmove(row.data(), &data[y * stride + 1], row.size());
    TRY(codecs::png_unfilter_row(row, previous, layout.pixel_length, filter_type));
    previous = row;
  }
  return rows * layout.row_length;
}

}  // namespace

Result<double> read_decode_param(PdfDocument& document, const PdfObject& parameters, std::string_view key,
                                 double otherwise) {
  return TRY(document.resolve_entry(parameters, key)).as_f64().value_or(otherwise);
}

Status undo_predictor(PdfDocument& document, const PdfObject& parameters, DecodeBuffer& data) {
  const double number = TRY(read_decode_param(document, parameters, "Predictor", 1));
  // With no predictor the other parameters are not looked at, so bad ones do no harm.
  if (number <= 1) return {};
  const std::uint32_t predictor = TRY(positive_integer(number));
  const RowLayout layout = TRY(read_layout(document, parameters));
  if (predictor == tiff_predictor) {
    data.truncate(TRY(undo_tiff(data.bytes(), layout, document.budget())));
  } else if (predictor >= first_png_predictor && predictor <= last_png_predictor) {
    // The six PNG values are treated alike, because each row carries its own filter type.
    data.truncate(TRY(undo_png(data.bytes(), layout, document.budget())));
  } else {
    return fail("unsupported predictor {}", predictor);
  }
  return {};
}

}  // namespace vexa::pdf
