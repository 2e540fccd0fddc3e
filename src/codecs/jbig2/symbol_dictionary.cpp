/*
 * Decodes a dictionary of symbol bitmaps and returns the ones it exports. New symbols are appended
 * to the input symbols, so one index space covers both, for references as well as for the export
 * runs. They come in height classes: the arithmetic form decodes each bitmap by itself, while the
 * Huffman form reads a class's widths and then cuts one shared bitmap into columns. Both forms
 * read the export runs from the same stream, right after the last symbol, so nothing may be
 * skipped or read out of order.
 */
#include "codecs/jbig2/symbol_dictionary.h"

#include <algorithm>
#include <numeric>

#include "codecs/jbig2/text_region.h"

namespace vexa::codecs::jbig2 {
namespace {

constexpr std::string_view invalid_dictionary = "invalid JBIG2 symbol dictionary";

constexpr std::uint64_t bytes_per_dictionary = 4096;
constexpr std::uint64_t bytes_per_symbol = 32;
constexpr std::uint64_t bytes_per_width = 16;

struct Header {
  bool uses_huffman = false;
  unsigned flags = 0;
  GenericTemplate generic;
  std::optional<RefinementTemplate> refinement;
  std::uint64_t exported_count = 0;
  std::uint64_t total_count = 0;  // Input symbols and new ones.
};

// Takes the reader by reference, so that the caller finds the coded data right after the header.
// The template fields are present only for some flags and have to be read before the counts.
Result<Header> read_header(ByteReader& reader, std::size_t input_count) {
  const auto flags = TRY(reader.be<std::uint16_t>());
  Header header{.uses_huffman = flag_bit(flags, 0), .flags = flags};
  const bool refines = flag_bit(flags, 1);
  const bool reuses_contexts = flag_bit(flags, 8);
  if (header.uses_huffman && refines) return fail("unsupported JBIG2 Huffman-coded refinement");
  if (reuses_contexts) return fail("unsupported JBIG2 retained contexts");
  if (!header.uses_huffman) header.generic = TRY(read_generic_template(reader, flag_bits(flags, 10, 2)));
  if (refines) header.refinement = TRY(read_refinement_template(reader, flag_bits(flags, 12, 1)));
  header.exported_count = TRY(reader.be<std::uint32_t>());
  header.total_count = input_count + TRY(reader.be<std::uint32_t>());
  // Exports are drawn from input and new symbols together, so they cannot outnumber the total.
  if (header.total_count < header.exported_count) return fail(invalid_dictionary);
  return header;
}

// Heights and widths are coded as differences.
Status add_delta(std::int64_t& side, std::int32_t delta) {
  // The side held a 32-bit value before, so the 64-bit sum cannot overflow ahead of the check.
  // Negative sides pass here.
  side += delta;
  if (!std::in_range<std::int32_t>(side)) return fail(invalid_dictionary);
  return {};
}

// 6.5.10: runs of symbols that are in turn kept back and exported.
template <typename ReadRun>
Result<SymbolList> export_symbols(std::span<const SymbolList::value_type> symbols, const Header& header,
                                  Jbig2Budget& budget, ReadRun read_run) {
  SymbolList exported;
  // The first run is kept back: with five symbols, runs of 3 and 2 export the last two. A run of 0
  // only switches the state and uses up no symbol, so the step charge is what bounds a long series
  // of them.
  for (bool exporting = false; !symbols.empty(); exporting = !exporting) {
    TRY(budget.charge_steps(1));
    const std::int32_t run = TRY(read_run());
    if (run < 0 || run > std::ssize(symbols)) return fail(invalid_dictionary);
    if (exporting) exported.insert(exported.end(), symbols.begin(), symbols.begin() + run);
    symbols = symbols.subspan(run);
  }
  if (exported.size() != header.exported_count) return fail(invalid_dictionary);
  return exported;
}

// 6.5.8.
Result<Jbig2Bitmap> decode_symbol(Size size, const Header& header, const SymbolList& symbols,
                                  MqDecoder& decoder) {
  if (!header.refinement) return decode_generic_region(size, header.generic, decoder);
  const std::int32_t instances = TRY(decoder.decode_value(Family::iaai));
  if (instances < 1) return fail(invalid_dictionary);
  // The ID length follows from the final number of symbols, not from those decoded so far, so it
  // stays the same for the whole dictionary. An ID can therefore name a symbol that does not exist
  // yet, which the check below rejects.
  const TextRegionParams params{static_cast<std::uint32_t>(instances), header.refinement,
                                index_bits(header.total_count)};
  // Several instances are composed as a small text region, read through the same decoder so that
  // its state carries on into the next symbol.
  if (instances > 1) return decode_text_region(size, params, symbols, decoder);

  const std::uint32_t id = TRY(decoder.decode_symbol_id(params.symbol_code_length));
  const Offset shift{TRY(decoder.decode_value(Family::iardx)), TRY(decoder.decode_value(Family::iardy))};
  if (id >= symbols.size()) return fail("unknown JBIG2 symbol");
  return decode_refinement_region(size, *header.refinement, *symbols[id], shift, decoder);
}

Result<SymbolList> decode_arithmetic(ByteView data, const Header& header, SymbolList symbols,
                                     Jbig2Budget& budget) {
  MqDecoder decoder = TRY(MqDecoder::start(data, budget));
  Size size;
  while (symbols.size() < header.total_count) {
    TRY(budget.charge_steps(1));
    TRY(add_delta(size.height, TRY(decoder.decode_value(Family::iadh))));
    // Widths start afresh in each class, while the height carries over. Height deltas 10 and 3
    // give classes of 10 and 13 rows; width deltas 5 and -1 give symbols 5 and 4 wide.
    size.width = 0;
    // Only out of band ends the class; a delta of 0 is a value and repeats the width.
    while (const IntegerResult delta = TRY(decoder.decode_integer(Family::iadw))) {
      if (symbols.size() == header.total_count) return fail(invalid_dictionary);
      TRY(add_delta(size.width, *delta));
      // Appended at once, so that the next symbol can already refer to this one.
      symbols.push_back(
          std::make_shared<const Jbig2Bitmap>(TRY(decode_symbol(size, header, symbols, decoder))));
    }
  }
  return export_symbols(symbols, header, budget, [&] { return decoder.decode_value(Family::iaex); });
}

struct HuffmanTables {
  const Jbig2HuffmanTable* height;
  const Jbig2HuffmanTable* width;
  const Jbig2HuffmanTable* bitmap_size;
};

// 7.4.2.1.6.
Result<HuffmanTables> select_tables(unsigned flags, TableSelector& selector) {
  // Braced initializers run from left to right, and the selector depends on it: custom tables are
  // handed out for height, then width, then bitmap size. Selectors 0 and 1 mean standard tables 4
  // and 5 for heights, 2 and 3 for widths.
  const HuffmanTables tables{TRY(selector.select(flag_bits(flags, 2, 2), 4, 2)),
                             TRY(selector.select(flag_bits(flags, 4, 2), 2, 2)),
                             flag_bit(flags, 6) ? TRY(selector.next_custom()) : &standard_huffman_table(1)};
  if (flag_bit(flags, 7)) TRY(selector.next_custom());  // For aggregates, which this form cannot have.
  return tables;
}

// Gathers a whole class before any pixel is read, because the shared bitmap's width is the sum.
// `most` is the number of symbols still missing; a width of 0 is accepted, a negative one is not.
Result<std::vector<std::int64_t>> read_class_widths(BitReader& bits, const Jbig2HuffmanTable& table,
                                                    std::size_t most, Jbig2Budget& budget) {
  std::vector<std::int64_t> widths;
  std::int64_t width = 0;
  while (const IntegerResult delta = TRY(table.decode(bits, budget))) {
    TRY(add_delta(width, *delta));
    if (widths.size() == most || width < 0) return fail(invalid_dictionary);
    TRY(budget.charge_bytes(bytes_per_width));
    widths.push_back(width);
  }
  return widths;
}

// 6.5.9: the symbols of a height class side by side, as T.6 data or else, with a size of 0, as bare rows.
Result<Jbig2Bitmap> read_collective_bitmap(BitReader& bits, const Jbig2HuffmanTable& table, Size size,
                                           Jbig2Budget& budget) {
  const std::int32_t coded_size = TRY(table.decode_value(bits, budget));
  if (coded_size < 0) return fail(invalid_dictionary);
  // The bitmap is taken in whole bytes, so reading switches from bits to bytes here and back
  // below.
  ByteReader reader(bits.rest(), truncated);
  Jbig2Bitmap bitmap;
  if (coded_size > 0) {
    bitmap = TRY(decode_mmr_bitmap(TRY(reader.bytes(coded_size)), size, budget));
  } else {
    bitmap = TRY(new_bitmap(size, false, budget));
    std::ranges::copy(TRY(reader.bytes(bitmap.data.size())), bitmap.data.begin());
  }
  // Moves the caller's reader past the bitmap; otherwise the next class would be decoded from
  // pixel data.
  bits = BitReader(reader.rest());
  return bitmap;
}

Result<SymbolList> decode_huffman(BitReader bits, const Header& header, const HuffmanTables& tables,
                                  SymbolList symbols, Jbig2Budget& budget) {
  std::int64_t height = 0;
  while (symbols.size() < header.total_count) {
    TRY(add_delta(height, TRY(tables.height->decode_value(bits, budget))));
    const auto widths =
        TRY(read_class_widths(bits, *tables.width, header.total_count - symbols.size(), budget));
    const Size size{std::reduce(widths.begin(), widths.end()), height};
    const Jbig2Bitmap collective = TRY(read_collective_bitmap(bits, *tables.bitmap_size, size, budget));
    // Widths 5, 4 and 6 make a bitmap of 15 columns, cut at columns 0, 5 and 9.
    std::int64_t column = 0;
    for (const std::int64_t width : widths) {
      Jbig2Bitmap symbol = TRY(new_bitmap({width, height}, false, budget));
      draw_columns(symbol, collective, column, width, {});
      symbols.push_back(std::make_shared<const Jbig2Bitmap>(std::move(symbol)));
      column += width;
    }
  }
  // The runs use standard table 1 whatever tables the flags select, and go on from where the last
  // class left `bits`.
  return export_symbols(symbols, header, budget,
                        [&] { return standard_huffman_table(1).decode_value(bits, budget); });
}

}  // namespace

Result<SymbolList> decode_symbol_dictionary(ByteReader reader, SymbolList symbols, TableSelector tables,
                                            Jbig2Budget& budget) {
  TRY(budget.charge_bytes(bytes_per_dictionary));
  const Header header = TRY(read_header(reader, symbols.size()));
  // The total comes from the data, so its cost is charged before any symbol is decoded.
  TRY(budget.charge_bytes(bytes_per_symbol * header.total_count));
  if (!header.uses_huffman) return decode_arithmetic(reader.rest(), header, std::move(symbols), budget);
  const HuffmanTables selected = TRY(select_tables(header.flags, tables));
  return decode_huffman(BitReader(reader.rest()), header, selected, std::move(symbols), budget);
}

}  // namespace vexa::codecs::jbig2
