/*
 * Builds a text region by placing symbol bitmaps along strips. TextPlacer holds the geometry and
 * pulls one field after another from an InstanceSource, which hides whether the fields are
 * arithmetic or Huffman coded. Each call on a source consumes data, so the order of calls is the
 * order of the format and cannot be changed. The segment entry point parses the header and picks
 * the source; the other one takes ready parameters and a running decoder, which lets symbol
 * dictionaries build symbols out of instances.
 */
#include "codecs/jbig2/text_region.h"

#include <cstdlib>

namespace vexa::codecs::jbig2 {
namespace {

// The fields of the symbol instances, in either of their two codings.
class InstanceSource {
 public:
  virtual ~InstanceSource() = default;

  virtual Result<std::int32_t> strip_delta_t() = 0;
  virtual Result<std::int32_t> first_delta_s() = 0;
  virtual Result<IntegerResult> delta_s() = 0;  // Out of band ends the strip.
  // Called only when strips are more than one row or column thick; otherwise the data has no such
  // field.
  virtual Result<std::int32_t> t_within_strip(unsigned log_strips) = 0;
  virtual Result<std::uint32_t> symbol_id() = 0;

  // Nothing when the instance shows the symbol as it is.
  virtual Result<std::optional<Jbig2Bitmap>> refined(const Jbig2Bitmap& symbol) = 0;
};

// Keeps references to the parameters and the decoder, so both must outlive it.
class ArithmeticSource final : public InstanceSource {
 public:
  ArithmeticSource(const TextRegionParams& params, MqDecoder& decoder) : params_(params), decoder_(decoder) {}

  Result<std::int32_t> strip_delta_t() override { return decoder_.decode_value(Family::iadt); }
  Result<std::int32_t> first_delta_s() override { return decoder_.decode_value(Family::iafs); }
  Result<IntegerResult> delta_s() override { return decoder_.decode_integer(Family::iads); }
  Result<std::int32_t> t_within_strip(unsigned) override { return decoder_.decode_value(Family::iait); }
  Result<std::uint32_t> symbol_id() override { return decoder_.decode_symbol_id(params_.symbol_code_length); }

  // 6.4.11.
  Result<std::optional<Jbig2Bitmap>> refined(const Jbig2Bitmap& symbol) override {
    // Without a refinement template the flag is not in the data and must not be read.
    if (!params_.refinement || TRY(decoder_.decode_value(Family::iari)) == 0) return std::nullopt;
    const Size growth{TRY(decoder_.decode_value(Family::iardw)), TRY(decoder_.decode_value(Family::iardh))};
    const Offset shift{TRY(decoder_.decode_value(Family::iardx)), TRY(decoder_.decode_value(Family::iardy))};
    // The reference is shifted by half the growth, rounded down: a growth of 3 gives 1 and one of
    // -3 gives -2. A symbol 10 wide with growth 3 and shift -1 becomes 13 wide, at offset 0.
    return TRY(decode_refinement_region(
        {symbol.width + growth.width, symbol.height + growth.height}, *params_.refinement, symbol,
        {(growth.width >> 1) + shift.x, (growth.height >> 1) + shift.y}, decoder_));
  }

 private:
  const TextRegionParams& params_;
  MqDecoder& decoder_;
};

// read_tables() has to succeed before any field is read: until then the table pointers are null.
class HuffmanSource final : public InstanceSource {
 public:
  HuffmanSource(ByteView data, Jbig2Budget& budget) : bits_(data), budget_(budget) {}

  // `flags` are those of 7.4.3.1.2.
  Status read_tables(unsigned flags, std::size_t symbol_count, TableSelector& tables) {
    // The symbol ID table opens the data, so it is decoded first and leaves `bits_` at the first
    // instance field. The selections below also have a fixed order, since each may take the next
    // custom table.
    symbol_ids_ = TRY(decode_symbol_id_table(bits_, symbol_count, budget_));
    first_s_ = TRY(tables.select(flag_bits(flags, 0, 2), 6, 2));
    delta_s_ = TRY(tables.select(flag_bits(flags, 2, 2), 8, 3));
    delta_t_ = TRY(tables.select(flag_bits(flags, 4, 2), 11, 3));
    return {};
  }

  Result<std::int32_t> strip_delta_t() override { return delta_t_->decode_value(bits_, budget_); }
  Result<std::int32_t> first_delta_s() override { return first_s_->decode_value(bits_, budget_); }
  Result<IntegerResult> delta_s() override { return delta_s_->decode(bits_, budget_); }
  Result<std::int32_t> t_within_strip(unsigned log_strips) override {
    // Plain bits without a table: with log_strips 2, two bits give 0 to 3.
    return TRY(read_bits(bits_, log_strips));
  }
  Result<std::uint32_t> symbol_id() override { return TRY(symbol_ids_.decode_value(bits_, budget_)); }
  // The segment decoder refuses Huffman coding combined with refinement, so there is no flag to
  // read here.
  Result<std::optional<Jbig2Bitmap>> refined(const Jbig2Bitmap&) override { return std::nullopt; }

 private:
  BitReader bits_;
  Jbig2Budget& budget_;
  Jbig2HuffmanTable symbol_ids_;
  const Jbig2HuffmanTable* first_s_ = nullptr;
  const Jbig2HuffmanTable* delta_s_ = nullptr;
  const Jbig2HuffmanTable* delta_t_ = nullptr;
};

// Keeps a running coordinate so far within 64 bits that nothing derived from it overflows.
Status move_by(std::int64_t& coordinate, std::int64_t delta) {
  coordinate += delta;
  // Leaves room for the shift by log_strips: layout_of() yields at most 3, which takes 2^58 to
  // 2^61.
  if (std::abs(coordinate) > std::int64_t{1} << 58) return fail("JBIG2 number out of range");
  return {};
}

// 6.4.5. S runs along a strip and T across it.
class TextPlacer {
 public:
  TextPlacer(const TextRegionParams& params, const SymbolList& symbols, InstanceSource& source,
             Jbig2Budget& budget)
      : params_(params), symbols_(symbols), source_(source), budget_(budget) {}

  // Moves the region out at the end, so a placer serves for one call.
  Result<Jbig2Bitmap> decode(Size size) && {
    region_ = TRY(new_bitmap(size, params_.default_pixel, budget_));
    // The first delta is negated to give the starting point. With 2 and then 5, the first strip is
    // -2 + 5 = 3, and with log_strips 2 its T is 12.
    std::int64_t strip = -std::int64_t{TRY(source_.strip_delta_t())};
    std::int64_t first_s = 0;
    while (placed_ < params_.num_instances) {
      TRY(move_by(strip, TRY(source_.strip_delta_t())));
      // Relative to the start of the previous strip, not to where it ended; decode_strip()
      // advances its own copy.
      TRY(move_by(first_s, TRY(source_.first_delta_s())));
      TRY(decode_strip(first_s, strip << params_.log_strips));
    }
    return std::move(region_);
  }

 private:
  // A strip holds at least one instance, since out of band can only come after one. The instance
  // count is compared between strips.
  Status decode_strip(std::int64_t s, std::int64_t strip_t) {
    while (true) {
      TRY(budget_.charge_steps(1));
      const std::int64_t t =
          strip_t + (params_.log_strips == 0 ? 0 : TRY(source_.t_within_strip(params_.log_strips)));
      const std::uint32_t id = TRY(source_.symbol_id());
      if (id >= symbols_.size()) return fail("unknown JBIG2 symbol");
      const std::optional<Jbig2Bitmap> refined = TRY(source_.refined(*symbols_[id]));
      // A refined bitmap replaces the symbol for placement and for the advance below, so its own
      // size counts.
      const Jbig2Bitmap& symbol = refined ? *refined : *symbols_[id];
      TRY(compose_bitmap(region_, symbol, top_left(symbol, s, t), params_.combination, budget_));
      ++placed_;

      const IntegerResult gap = TRY(source_.delta_s());
      if (!gap) return {};
      // The gap counts from the symbol's last pixel. A symbol 10 wide at S 0 with gap 3 and no
      // offset puts the next at 12; a gap of 1 makes them touch.
      TRY(move_by(s, (params_.transposed ? symbol.height : symbol.width) - 1 + *gap + params_.ds_offset));
    }
  }

  // Along the strip a symbol starts at `s` whatever the reference corner, which only says on which side T
  // lies.
  Offset top_left(const Jbig2Bitmap& symbol, std::int64_t s, std::int64_t t) const {
    // Transposed, S is the row and T the column. With a right corner, T names the last column: T
    // 20 and width 8 cover columns 13 to 20. The bottom corner below works likewise with rows.
    if (params_.transposed) return {params_.right_corner ? t - symbol.width + 1 : t, s};
    return {s, params_.top_corner ? t : t - symbol.height + 1};
  }

  const TextRegionParams& params_;
  const SymbolList& symbols_;
  InstanceSource& source_;
  Jbig2Budget& budget_;
  Jbig2Bitmap region_;
  std::uint64_t placed_ = 0;
};

// 7.4.3.1.1.
TextRegionParams layout_of(unsigned flags) {
  // A signed field of five bits: 15 stays 15, 16 becomes -16 and 31 becomes -1.
  const auto offset = static_cast<int>(flag_bits(flags, 10, 5));
  return {.log_strips = flag_bits(flags, 2, 2),
          .top_corner = flag_bit(flags, 4),
          .right_corner = flag_bit(flags, 5),
          .transposed = flag_bit(flags, 6),
          .combination = static_cast<Combination>(flag_bits(flags, 7, 2)),
          .default_pixel = flag_bit(flags, 9),
          .ds_offset = offset < 16 ? offset : offset - 32};
}

}  // namespace

Result<Jbig2Bitmap> decode_text_region(Size size, const TextRegionParams& params, const SymbolList& symbols,
                                       MqDecoder& decoder) {
  ArithmeticSource source(params, decoder);
  return TextPlacer(params, symbols, source, decoder.budget()).decode(size);
}

Result<Jbig2Bitmap> decode_text_region_segment(Size size, ByteReader reader, const SymbolList& symbols,
                                               TableSelector tables, Jbig2Budget& budget) {
  const auto flags = TRY(reader.be<std::uint16_t>());
  const bool uses_huffman = flag_bit(flags, 0);
  const bool refines = flag_bit(flags, 1);
  if (uses_huffman && refines) return fail("unsupported JBIG2 Huffman-coded refinement");
  const unsigned huffman_flags = uses_huffman ? TRY(reader.be<std::uint16_t>()) : 0;
  TextRegionParams params = layout_of(flags);
  if (refines) params.refinement = TRY(read_refinement_template(reader, flag_bits(flags, 15, 1)));
  params.num_instances = TRY(reader.be<std::uint32_t>());
  // Used by the arithmetic source only; the Huffman source finds IDs through its own table.
  params.symbol_code_length = index_bits(symbols.size());

  if (uses_huffman) {
    HuffmanSource source(reader.rest(), budget);
    TRY(source.read_tables(huffman_flags, symbols.size(), tables));
    return TextPlacer(params, symbols, source, budget).decode(size);
  }
  MqDecoder decoder = TRY(MqDecoder::start(reader.rest(), budget));
  return decode_text_region(size, params, symbols, decoder);
}

}  // namespace vexa::codecs::jbig2
