#include "codecs/deflate/final_block.h"

#include <algorithm>
#include <array>
#include <vector>

#include "codecs/deflate/code_lengths.h"

namespace vexa::codecs::deflate {
namespace {

constexpr std::string_view unexpected_end = "unexpected end of file";
constexpr unsigned longest_code = 15;
constexpr std::size_t literal_alphabet = 286;
constexpr std::size_t distance_alphabet = 30;

// Reads bits least significant first, as DEFLATE packs them, through a buffer of up to 64 bits.
class LowBitReader {
 public:
  explicit LowBitReader(ByteView data) : data_(data) {}

  std::uint64_t position() const { return std::uint64_t{8} * next_byte_ - count_; }
  bool overran() const { return position() > std::uint64_t{8} * data_.size(); }

  // Buffers at least 56 bits, and at most 63. Bytes past the end read as zeros.
  void refill() {
    if (next_byte_ + 8 <= data_.size()) [[likely]] {
      // The bits above the count are those of the next byte, which the next refill adds again.
      buffer_ |= load_le<std::uint64_t>(&data_[next_byte_]) << count_;
      const unsigned bytes = (63 - count_) / 8;
      next_byte_ += bytes;
      count_ += 8 * bytes;
      return;
    }
    for (; count_ < 56; count_ += 8, ++next_byte_) {
      if (next_byte_ < data_.size()) buffer_ |= std::uint64_t{data_[next_byte_]} << count_;
    }
  }

  // Of the buffered bits; at most 32. May pass the end, which overran() then tells.
  std::uint32_t peek(unsigned count) const {
    return static_cast<std::uint32_t>(buffer_ & ((std::uint64_t{1} << count) - 1));
  }
  void advance(unsigned count) {
    buffer_ >>= count;
    count_ -= count;
  }

  Result<std::uint32_t> read(unsigned count) {
    refill();
    const std::uint32_t bits = peek(count);
    advance(count);
    if (overran()) return fail(unexpected_end);
    return bits;
  }

  void align_to_byte() { advance(count_ % 8); }

  // After align_to_byte().
  Status skip_bytes(std::uint64_t count) {
    const std::uint64_t end = position() / 8 + count;
    if (end > data_.size()) return fail(unexpected_end);
    next_byte_ = end;
    buffer_ = 0;
    count_ = 0;
    return {};
  }

 private:
  ByteView data_;
  std::uint64_t next_byte_ = 0;
  std::uint64_t buffer_ = 0;
  unsigned count_ = 0;  // Of `buffer_`, from its least significant bit.
};

// One alphabet's Huffman code. Short codes are looked up at once, long ones, which are rare, searched for.
class Decoder {
 public:
  // Codes that overlap are refused; a code that leaves room for more is not.
  static Result<Decoder> build(std::span<const std::uint8_t> lengths) {
    CodeTable codes(lengths.size());
    std::uint32_t space = 0;
    for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
      codes[symbol].length = lengths[symbol];
      space += lengths[symbol] == 0 ? 0 : 1U << (longest_code - lengths[symbol]);
    }
    if (space > 1U << longest_code) return fail("invalid deflate Huffman tree");
    assign_codes(codes);
    return of_codes(codes);
  }

  static Decoder of_codes(const CodeTable& codes) {
    Decoder decoder;
    for (std::size_t symbol = 0; symbol < codes.size(); ++symbol) {
      const Code code = codes[symbol];
      if (code.length > lookup_bits) {
        decoder.long_codes_.push_back({code, static_cast<std::uint16_t>(symbol)});
        continue;
      }
      const Entry entry{static_cast<std::uint16_t>(symbol), code.length};
      for (std::size_t bits = code.bits; code.length != 0 && bits < decoder.lookup_.size();
           bits += 1U << code.length) {
        decoder.lookup_[bits] = entry;
      }
    }
    return decoder;
  }

  static constexpr std::uint16_t no_symbol = 0xFFFF;

  // Consumes the code from the bits buffered, or gives `no_symbol`.
  std::uint16_t decode(LowBitReader& bits) const {
    const std::uint32_t next = bits.peek(longest_code);
    Entry entry = lookup_[next & (lookup_.size() - 1)];
    if (entry.length == 0) [[unlikely]] {
      const auto found = std::ranges::find_if(long_codes_, [next](const LongCode& code) {
        return (next & ((1U << code.code.length) - 1)) == code.code.bits;
      });
      if (found == long_codes_.end()) return no_symbol;
      entry = {found->symbol, found->code.length};
    }
    bits.advance(entry.length);
    return entry.symbol;
  }

 private:
  static constexpr unsigned lookup_bits = 10;
  struct Entry {
    std::uint16_t symbol = 0;
    std::uint8_t length = 0;  // None: the code is longer, or there is none.
  };
  struct LongCode {
    Code code;
    std::uint16_t symbol = 0;
  };

  std::array<Entry, 1U << lookup_bits> lookup_{};
  std::vector<LongCode> long_codes_;
};

struct BlockCodes {
  Decoder literals;
  Decoder distances;
};

// The extra bits of a length or distance symbol: the tables of RFC 1951, 3.2.5, are floating point, with
// `precision` bits after the leading one.
unsigned extra_bits(unsigned index, unsigned precision) {
  return index < 2U << precision ? 0 : (index >> precision) - 1;
}

Result<BlockCodes> read_dynamic_codes(LowBitReader& bits) {
  const std::size_t literal_count = TRY(bits.read(5)) + first_length_symbol;
  const std::size_t distance_count = TRY(bits.read(5)) + 1;
  const std::size_t length_code_count = TRY(bits.read(4)) + 4;
  if (literal_count > literal_alphabet || distance_count > distance_alphabet)
    return fail("invalid deflate literal code count");

  std::array<std::uint8_t, length_code_order.size()> length_code_lengths{};
  for (std::size_t i = 0; i < length_code_count; ++i) {
    length_code_lengths[length_code_order[i]] = TRY(bits.read(3));
  }
  const Decoder length_codes = TRY(Decoder::build(length_code_lengths));

  std::vector<std::uint8_t> lengths;
  lengths.reserve(literal_count + distance_count);
  while (lengths.size() < literal_count + distance_count) {
    bits.refill();
    const std::uint16_t symbol = length_codes.decode(bits);
    if (bits.overran()) return fail(unexpected_end);
    if (symbol == Decoder::no_symbol) return fail("invalid deflate code length table");
    if (symbol < repeat_previous) {
      lengths.push_back(static_cast<std::uint8_t>(symbol));
      continue;
    }
    if (symbol == repeat_previous && lengths.empty()) return fail("invalid deflate repeat");
    const std::uint8_t value = symbol == repeat_previous ? lengths.back() : 0;
    const std::size_t repeat = symbol == repeat_previous ? 3 + TRY(bits.read(2))
                               : symbol == few_zeros     ? 3 + TRY(bits.read(3))
                                                         : 11 + TRY(bits.read(7));
    if (lengths.size() + repeat > literal_count + distance_count) return fail("invalid deflate repeat");
    lengths.insert(lengths.end(), repeat, value);
  }
  if (lengths[end_of_block] == 0) return fail("invalid deflate code length table");
  const std::span<const std::uint8_t> all(lengths);
  return BlockCodes{TRY(Decoder::build(all.first(literal_count))),
                    TRY(Decoder::build(all.subspan(literal_count)))};
}

const BlockCodes& fixed_block_codes() {
  static const BlockCodes codes{Decoder::of_codes(fixed_codes().literals),
                                Decoder::of_codes(fixed_codes().distances)};
  return codes;
}

// A turn takes at most 48 bits, one refill's worth. The end of the data is tested after each literal or
// length code, and so before the end of the block is accepted.
Status skip_symbols(LowBitReader& bits, const BlockCodes& codes) {
  for (;;) {
    bits.refill();
    const std::uint16_t symbol = codes.literals.decode(bits);
    if (bits.overran()) [[unlikely]] {
      return fail(unexpected_end);
    }
    if (symbol < end_of_block) continue;
    if (symbol == end_of_block) return {};
    if (symbol > max_match_symbol) return fail("invalid deflate length code");
    bits.advance(symbol == max_match_symbol ? 0 : extra_bits(symbol - first_length_symbol, 2));
    const std::uint16_t distance = codes.distances.decode(bits);
    if (distance >= distance_alphabet) return fail("invalid deflate distance code");
    bits.advance(extra_bits(distance, 1));
  }
}

Status skip_stored(LowBitReader& bits) {
  bits.align_to_byte();
  const std::uint32_t length = TRY(bits.read(16));
  if ((length ^ TRY(bits.read(16))) != 0xFFFF) return fail("corrupt deflate block length");
  return bits.skip_bytes(length);
}

}  // namespace

Result<FinalBlock> find_final_block(ByteView data) {
  LowBitReader bits(data);
  for (;;) {
    const std::uint64_t start = bits.position();
    const bool is_final = TRY(bits.read(1)) != 0;
    switch (TRY(bits.read(2))) {
      case 0: TRY(skip_stored(bits)); break;
      case 1: TRY(skip_symbols(bits, fixed_block_codes())); break;
      case 2: TRY(skip_symbols(bits, TRY(read_dynamic_codes(bits)))); break;
      default: return fail("invalid deflate block type");
    }
    if (is_final) return FinalBlock{start, bits.position()};
  }
}

}  // namespace vexa::codecs::deflate
