/*
 * Buffers the tokens of a deflate block, counts their symbols, and then sends the block in the
 * form that comes out smallest. write_block() derives dynamic codes from the counts, compares the
 * sizes, and replays the tokens through the chosen codes. Bits pass through a buffer that lives on
 * between blocks, since a block may start in the middle of a byte. Stored lengths and data bypass
 * that buffer, which has to be emptied first.
 */
#include "codecs/deflate/block_writer.h"

#include <algorithm>
#include <bit>

#include "base/arithmetic.h"

namespace vexa::codecs::deflate {
namespace {

// The tables of 3.2.5 are floating point: a symbol gives the exponent and `precision` bits after the leading
// one, and the extra bits give the rest.
Symbol range_symbol(std::size_t value, unsigned precision) {
  // A match of length 13 arrives as the value 10 with precision 2: 10 >> 3 is 1, so there is one
  // extra bit, the symbol is 4 + 5 = 9, and the extra bit is 0. length_symbol() turns the 9 into
  // 266.
  const unsigned extra_bits = std::bit_width(value >> (precision + 1));
  return {static_cast<std::uint16_t>((extra_bits << precision) + (value >> extra_bits)),
          static_cast<std::uint16_t>(value & ((1U << extra_bits) - 1)),
          static_cast<std::uint8_t>(extra_bits)};
}

Symbol length_symbol(std::size_t length) {
  // The longest match has a symbol of its own without extra bits; range_symbol() would lead to 284
  // with five of them.
  if (length == max_match) return {max_match_symbol};
  Symbol symbol = range_symbol(length - min_match, 2);
  symbol.value += first_length_symbol;
  return symbol;
}

void run_length_code_lengths(const CodeTable& codes, std::vector<Symbol>& sequence) {
  // Empty again for each table, so a repeat in the distances never refers back to the literals.
  std::optional<std::uint8_t> previous;
  for (std::size_t start = 0; start < codes.size();) {
    const std::uint8_t length = codes[start].length;
    // The limits are what one step can express: 11 + 127 zeros, 3 + 3 repeats, or 7 where the
    // length itself is sent before its repeats.
    const std::size_t longest = std::min<std::size_t>(length == 0          ? 138
                                                      : length == previous ? 6
                                                                           : 7,
                                                      codes.size() - start);
    std::uint16_t run = 1;
    while (run < longest && codes[start + run].length == length) ++run;
    start += run;

    if (length != 0 && length != previous) {
      sequence.push_back({length});
      --run;
    }
    if (run < 3) {
      sequence.insert(sequence.end(), run, {length});
    } else if (run < 11) {
      // Five lengths of 8 after a different one become an 8 and a repeat of four, whose extra bits
      // hold 1.
      const auto extra = static_cast<std::uint16_t>(run - 3);
      sequence.push_back(length == 0 ? Symbol{few_zeros, extra, 3} : Symbol{repeat_previous, extra, 2});
    } else {
      sequence.push_back({many_zeros, static_cast<std::uint16_t>(run - 11), 7});
    }
    previous = length;
  }
}

}  // namespace

struct BlockWriter::DynamicHeader {
  CodeTable literals;
  CodeTable distances;
  std::vector<Symbol> sequence;  // The code lengths of both.
  CodeTable length_codes;
  std::size_t length_codes_sent = length_code_order.size();

  explicit DynamicHeader(const BlockWriter& block)
      : literals(build_limited_code_lengths(block.literal_frequencies_, 15)),
        distances(build_limited_code_lengths(block.distance_frequencies_, 15)) {
    run_length_code_lengths(literals, sequence);
    run_length_code_lengths(distances, sequence);
    std::array<std::uint32_t, length_code_order.size()> frequencies{};
    for (const Symbol& symbol : sequence) ++frequencies[symbol.value];
    length_codes = build_limited_code_lengths(frequencies, 7);
    // The table ends at its highest used symbol, but the loop below and write_header() index it by
    // any of the 19.
    length_codes.resize(frequencies.size());
    while (length_codes_sent > 4 && length_codes[length_code_order[length_codes_sent - 1]].length == 0) {
      --length_codes_sent;
    }
  }

  std::uint64_t bits() const {
    std::uint64_t total = 5 + 5 + 4 + 3 * length_codes_sent;
    for (const Symbol& symbol : sequence) total += length_codes[symbol.value].length + symbol.extra_bits;
    return total;
  }
};

void BlockWriter::add_match(std::size_t length, std::size_t distance) {
  const Token token{length_symbol(length), range_symbol(distance - 1, 1)};
  tokens_.push_back(token);
  ++literal_frequencies_[token.literal_or_length.value];
  ++distance_frequencies_[token.distance.value];
  extra_bits_ += token.literal_or_length.extra_bits + token.distance.extra_bits;
}

void BlockWriter::write_block(std::optional<ByteView> raw, bool final) {
  const FixedCodes& fixed = fixed_codes();
  // Has to come before the header is built: it gives the end of the block a code, and makes the
  // literal table at least 257 entries long, which write_header() relies on when it subtracts.
  literal_frequencies_[end_of_block] = 1;
  const DynamicHeader header(*this);
  const std::uint64_t dynamic_size =
      ceil_div(header.bits() + coded_bits(header.literals, header.distances), 8);
  const std::uint64_t fixed_size = ceil_div(coded_bits(fixed.literals, fixed.distances), 8);

  // The 4 bytes are the two length fields. A tie goes to the stored block, and one between the
  // other two to the fixed codes.
  if (raw && raw->size() <= max_stored_size && raw->size() + 4 <= std::min(dynamic_size, fixed_size)) {
    write_stored(*raw, final);
  } else if (dynamic_size < fixed_size) {
    write_start(BlockType::dynamic, final);
    write_header(header);
    write_tokens(header.literals, header.distances);
  } else {
    write_start(BlockType::fixed, final);
    write_tokens(fixed.literals, fixed.distances);
  }
  if (final) fill_byte();

  // The bit buffer is left alone, as its bits still have to go out ahead of the next block.
  tokens_.clear();
  literal_frequencies_ = {};
  distance_frequencies_ = {};
  extra_bits_ = 0;
}

void BlockWriter::write_stored(ByteView raw, bool final) {
  write_start(BlockType::stored, final);
  // The lengths and data are appended to the output directly, so bits still in the buffer would
  // end up behind them.
  fill_byte();
  append_le<std::uint16_t>(output_, raw.size());
  append_le<std::uint16_t>(output_, ~raw.size());
  append(output_, raw);
}

void BlockWriter::write_bits(std::uint32_t bits, unsigned count) {
  // At most 7 bits wait between calls. `bits` must be zero above `count`, or it would spoil what
  // is added next.
  bit_buffer_ |= std::uint64_t{bits} << bit_count_;
  for (bit_count_ += count; bit_count_ >= 8; bit_count_ -= 8, bit_buffer_ >>= 8) {
    output_.push_back(static_cast<std::uint8_t>(bit_buffer_));
  }
}

// With 3 bits waiting this adds 5 zeros, and with none it adds nothing.
void BlockWriter::fill_byte() { write_bits(0, (8 - bit_count_) % 8); }

void BlockWriter::write_start(BlockType type, bool final) {
  write_bits(static_cast<unsigned>(type) << 1 | (final ? 1 : 0), 3);
}

void BlockWriter::write_symbol(const CodeTable& codes, Symbol symbol) {
  const Code code = codes[symbol.value];
  // The extra bits sit above the code and so follow it in the stream. The longest case, a
  // distance, takes 15 + 13 bits.
  write_bits(code.bits | std::uint32_t{symbol.extra} << code.length, code.length + symbol.extra_bits);
}

void BlockWriter::write_header(const DynamicHeader& header) {
  write_bits(header.literals.size() - first_length_symbol, 5);
  write_bits(header.distances.size() - 1, 5);
  write_bits(header.length_codes_sent - 4, 4);
  for (std::size_t i = 0; i < header.length_codes_sent; ++i) {
    write_bits(header.length_codes[length_code_order[i]].length, 3);
  }
  for (const Symbol& symbol : header.sequence) write_symbol(header.length_codes, symbol);
}

void BlockWriter::write_tokens(const CodeTable& literals, const CodeTable& distances) {
  for (const Token& token : tokens_) {
    write_symbol(literals, token.literal_or_length);
    if (token.literal_or_length.value >= first_length_symbol) write_symbol(distances, token.distance);
  }
  write_symbol(literals, {end_of_block});
}

// With the three bits that start the block.
std::uint64_t BlockWriter::coded_bits(const CodeTable& literals, const CodeTable& distances) const {
  const auto cost = [](const CodeTable& codes, std::span<const std::uint32_t> frequencies) {
    std::uint64_t bits = 0;
    // The sizes differ both ways: a dynamic table stops at its last used symbol, while the fixed
    // literal table has 288 entries against 286 counts.
    for (std::size_t i = 0; i < std::min(codes.size(), frequencies.size()); ++i)
      bits += frequencies[i] * codes[i].length;
    return bits;
  };
  return 3 + cost(literals, literal_frequencies_) + cost(distances, distance_frequencies_) + extra_bits_;
}

}  // namespace vexa::codecs::deflate
