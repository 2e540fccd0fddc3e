/*
 * Walks the segments of the globals and then of the page data, and stores what they yield under
 * their numbers for later segments to refer to. Dictionaries and tables are kept as products,
 * while a region is decoded into a bitmap of its own and drawn on the page at once. So a segment
 * must follow those it refers to, and a region must follow the page information. One budget pays
 * for both inputs, and the page's bits are moved out at the end.
 */
#include "codecs/jbig2/decoder.h"

#include <map>
#include <optional>

#include "codecs/jbig2/halftone.h"
#include "codecs/jbig2/symbol_dictionary.h"
#include "codecs/jbig2/text_region.h"

namespace vexa::codecs {
namespace {

using namespace jbig2;

// Charged for the bookkeeping of a segment, on top of what its decoder pays for.
constexpr std::uint64_t bytes_per_segment = 256;
constexpr std::uint64_t bytes_per_reference = 32;
constexpr std::uint64_t bytes_per_input_symbol = 16;

// T.88, 7.3.
enum class SegmentType : unsigned {
  symbol_dictionary = 0,
  text_region = 6,
  lossless_text_region = 7,
  pattern_dictionary = 16,
  halftone_region = 22,
  lossless_halftone_region = 23,
  generic_region = 38,
  lossless_generic_region = 39,
  page_information = 48,
  end_of_page = 49,
  end_of_stripe = 50,
  end_of_file = 51,
  tables = 53,
  extension = 62,
};

// What a segment leaves for later ones to refer to.
struct Product {
  // A segment fills at most one of these. The others stay empty or null, which is how a user of
  // the product tells what kind it is.
  SymbolList symbols;
  std::unique_ptr<const PatternDictionary> patterns;
  std::unique_ptr<const Jbig2HuffmanTable> table;
};

// Lives for one round of the segment loop. It owns neither the products, which belong to the
// decoding state, nor the bytes, which belong to the input.
struct Segment {
  std::uint32_t number = 0;
  SegmentType type{};
  std::vector<const Product*> referred;
  ByteView data;

  ByteReader reader() const { return ByteReader(data, truncated); }
};

struct Page {
  Jbig2Bitmap bitmap;
  std::optional<Combination> fixed_combination;  // Absent when each region chooses its own.
};

// 7.2.4.
Result<std::uint32_t> read_referred_count(ByteReader& reader) {
  constexpr unsigned long_form = 7;
  const std::uint8_t first = TRY(reader.byte());
  // The top three bits are the count itself up to 4, so 0x60 means 3. With 7 there, the byte is
  // read again as the start of a 32-bit field whose low 29 bits are the count.
  const unsigned short_count = flag_bits(first, 5, 3);
  if (short_count <= 4) return short_count;
  if (short_count != long_form) return fail("invalid JBIG2 segment header");
  TRY(reader.seek(reader.position() - 1));
  const std::uint32_t count = flag_bits(TRY(reader.be<std::uint32_t>()), 0, 29);
  // One bit for each referred segment and one more: 9 references take 10 bits, so 2 bytes.
  TRY(reader.skip(ceil_div(count + 1, 8)));  // The retention flags.
  return count;
}

// 7.2.5.
Result<std::uint32_t> read_referred_number(ByteReader& reader, std::uint32_t own_number) {
  // The width depends on the number of the segment that refers, not on the one referred to:
  // segment 256 uses one byte, 257 two and 65537 four.
  if (own_number <= 256) return TRY(reader.byte());
  if (own_number <= 65536) return TRY(reader.be<std::uint16_t>());
  return reader.be<std::uint32_t>();
}

// Keeps the tables in the order of the references and passes over products of other kinds. The
// pointers stay owned by the products.
TableSelector collect_referred_tables(const Segment& segment) {
  std::vector<const Jbig2HuffmanTable*> tables;
  for (const Product* product : segment.referred) {
    if (product->table) tables.push_back(product->table.get());
  }
  return TableSelector(std::move(tables));
}

class Jbig2DecodeState {
 public:
  Jbig2DecodeState(Size expected, std::uint64_t byte_budget, const StopTest& stop)
      : expected_(expected), budget_(byte_budget, stop) {}

  Status decode_segments(ByteView data) {
    for (ByteReader reader(data, truncated); !reader.at_end();) {
      const Segment segment = TRY(read_segment(reader));
      // The entry is made after the header is read, so a segment that refers to itself is refused
      // as unknown. Segments without a product get an empty entry too, which makes their numbers
      // known and taken.
      TRY(decode_segment(segment, products_[segment.number]));
    }
    return {};
  }

  // Moves the bits out and leaves the page without them, so this must be the last call.
  Result<Bytes> take_page() {
    if (!page_) return fail("JBIG2 data has no page");
    return std::move(page_->bitmap.data);
  }

 private:
  Result<Segment> read_segment(ByteReader& reader) {
    TRY(budget_.charge_steps(1));
    Segment segment;
    segment.number = TRY(reader.be<std::uint32_t>());
    const std::uint8_t flags = TRY(reader.byte());
    segment.type = static_cast<SegmentType>(flag_bits(flags, 0, 6));
    const std::uint32_t count = TRY(read_referred_count(reader));
    // Paid before the loop, because the count comes from the input and can reach 2^29 - 1. The
    // constants are 64 bits wide, so the product does not wrap.
    TRY(budget_.charge_bytes(bytes_per_segment + bytes_per_reference * count));
    for (std::uint32_t i = 0; i < count; ++i) {
      const auto found = products_.find(TRY(read_referred_number(reader, segment.number)));
      if (found == products_.end()) return fail("JBIG2 segment refers to an unknown one");
      // Pointers into a std::map stay valid when entries are added, so this one survives the
      // insertion of the segment's own product.
      segment.referred.push_back(&found->second);
    }
    // A repeated number would get the existing entry and overwrite a product. Globals and page
    // data share the map, so a number may not occur in both.
    if (products_.contains(segment.number)) return fail("duplicate JBIG2 segment number");
    TRY(reader.skip(flag_bit(flags, 6) ? 4 : 1));  // The page association.
    const auto length = TRY(reader.be<std::uint32_t>());
    if (length == 0xFFFFFFFF) return fail("unsupported JBIG2 segment of unknown length");
    // The segment gets a view of just its own bytes, and the reader moves on to the next header
    // however much of them is used.
    segment.data = TRY(reader.bytes(length));
    return segment;
  }

  Status decode_segment(const Segment& segment, Product& product) {
    using enum SegmentType;
    // The type is cast from six bits and may have no enumerator. Such a value matches no case and
    // reaches the failure below the switch.
    switch (segment.type) {
      case symbol_dictionary: {
        SymbolList input = TRY(collect_input_symbols(segment));
        product.symbols = TRY(decode_symbol_dictionary(segment.reader(), std::move(input),
                                                       collect_referred_tables(segment), budget_));
        return {};
      }
      case pattern_dictionary:
        product.patterns =
            std::make_unique<PatternDictionary>(TRY(decode_pattern_dictionary(segment.reader(), budget_)));
        return {};
      case tables:
        product.table =
            std::make_unique<Jbig2HuffmanTable>(TRY(decode_table_segment(segment.reader(), budget_)));
        return {};
      case text_region:
      case lossless_text_region: return draw_region(segment, &Jbig2DecodeState::decode_text);
      case halftone_region:
      case lossless_halftone_region: return draw_region(segment, &Jbig2DecodeState::decode_halftone);
      case generic_region:
      case lossless_generic_region: return draw_region(segment, &Jbig2DecodeState::decode_generic);
      case page_information: return start_page(segment.reader());
      // These change nothing, and decoding goes on after them until the input ends.
      case end_of_page:
      case end_of_stripe:
      case end_of_file:
      case extension: return {};
    }
    return fail("unsupported JBIG2 segment type {}", static_cast<unsigned>(segment.type));
  }

  // 7.4.8.
  Status start_page(ByteReader reader) {
    if (page_) return fail("JBIG2 data has a second page");
    // Braces evaluate their initialisers from left to right, so the width is read before the
    // height. Parentheses would not promise that order.
    const Size size{TRY(reader.be<std::uint32_t>()), TRY(reader.be<std::uint32_t>())};
    TRY(reader.skip(8));  // The resolution.
    const std::uint8_t flags = TRY(reader.byte());
    TRY(reader.skip(2));  // The striping.
    // Comes before the allocation, so a page of the wrong size costs no memory.
    if (size.width != expected_.width || size.height != expected_.height)
      return fail("JBIG2 page size differs from the image's");
    page_ = Page{TRY(new_bitmap(size, flag_bit(flags, 2), budget_))};
    // With bit 6 clear, the page's operator replaces that of its regions: flags 0x10 give 2, which
    // is XOR. An unsupported operator is refused when a region is drawn.
    if (!flag_bit(flags, 6)) page_->fixed_combination = static_cast<Combination>(flag_bits(flags, 3, 2));
    return {};
  }

  using RegionDecoder = Result<Jbig2Bitmap> (Jbig2DecodeState::*)(Size, ByteReader, const Segment&);

  // 7.4.1.
  Status draw_region(const Segment& segment, RegionDecoder decode) {
    if (!page_) return fail("JBIG2 region precedes its page");
    ByteReader reader = segment.reader();
    const Size size{TRY(reader.be<std::uint32_t>()), TRY(reader.be<std::uint32_t>())};
    const Offset at{TRY(reader.be<std::uint32_t>()), TRY(reader.be<std::uint32_t>())};
    const auto own_combination = static_cast<Combination>(flag_bits(TRY(reader.byte()), 0, 3));
    // The reader is passed by value and stands just past the common region header, where the
    // fields of the particular type begin.
    const Jbig2Bitmap region = TRY((this->*decode)(size, reader, segment));
    return compose_bitmap(page_->bitmap, region, at, page_->fixed_combination.value_or(own_combination),
                          budget_);
  }

  Result<Jbig2Bitmap> decode_text(Size size, ByteReader reader, const Segment& segment) {
    const SymbolList symbols = TRY(collect_input_symbols(segment));
    return decode_text_region_segment(size, reader, symbols, collect_referred_tables(segment), budget_);
  }

  Result<Jbig2Bitmap> decode_halftone(Size size, ByteReader reader, const Segment& segment) {
    // Takes the patterns from the first reference. The pointer is null when that segment was not a
    // pattern dictionary.
    if (segment.referred.empty() || !segment.referred[0]->patterns)
      return fail("missing JBIG2 pattern dictionary");
    return decode_halftone_region(size, reader, *segment.referred[0]->patterns, budget_);
  }

  Result<Jbig2Bitmap> decode_generic(Size size, ByteReader reader, const Segment&) {
    return decode_generic_segment(size, reader, budget_);
  }

  // Joins the symbols in the order of the references: after dictionaries of 3 and 5 symbols, the
  // second one's first symbol has index 3. The list shares the bitmaps instead of copying them,
  // and a dictionary that is referred to twice is paid for twice.
  Result<SymbolList> collect_input_symbols(const Segment& segment) {
    SymbolList symbols;
    for (const Product* product : segment.referred) {
      TRY(budget_.charge_bytes(bytes_per_input_symbol * product->symbols.size()));
      symbols.insert(symbols.end(), product->symbols.begin(), product->symbols.end());
    }
    return symbols;
  }

  Size expected_;
  Jbig2Budget budget_;
  std::map<std::uint32_t, Product> products_;  // Of every segment so far, by its number.
  std::optional<Page> page_;
};

}  // namespace

Result<Bytes> decode_jbig2(ByteView data, ByteView globals, std::uint64_t expected_width,
                           std::uint64_t expected_height, std::uint64_t byte_budget, const StopTest& stop) {
  // A side too large for 64 signed bits becomes the largest value, which no 32-bit page side
  // equals, so the page is refused.
  const Size expected{saturating_cast<std::int64_t>(expected_width),
                      saturating_cast<std::int64_t>(expected_height)};
  Jbig2DecodeState state(expected, byte_budget, stop);
  // Has to run first, since the page's segments may refer to the globals. Empty globals leave the
  // state as it is.
  TRY(state.decode_segments(globals));
  TRY(state.decode_segments(data));
  return state.take_page();
}

}  // namespace vexa::codecs
