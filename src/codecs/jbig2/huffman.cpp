/*
 * Turns lists of prefix lengths into Huffman tables and decodes numbers with them. Lines reach
 * build() from the standard lists, a table segment or the run-coded lengths of symbol IDs. The
 * codes are not stored, because length and list position determine them. decode() finds a line bit
 * by bit, then read_value() adds the offset within its range. TableSelector keeps a position in
 * its custom tables, so callers must select in the order in which the tables were supplied.
 */
#include "codecs/jbig2/huffman.h"

#include <algorithm>

namespace vexa::codecs::jbig2 {
namespace {

using Line = Jbig2HuffmanLine;

constexpr std::string_view invalid_table = "invalid JBIG2 Huffman table";
constexpr std::uint64_t bytes_per_line = 64;
constexpr std::uint32_t unbounded_range = 32;

// A lower line counts downwards: from -257, an offset of 3 gives -260. An empty result means out
// of band, so a sum that does not fit 32 bits must become an error here and not pass on as an
// empty value.
Result<IntegerResult> read_value(const Line& line, BitReader& bits) {
  if (line.kind == Line::Kind::out_of_band) return std::nullopt;
  const std::int64_t offset = TRY(read_bits(bits, line.range_len));
  const IntegerResult value =
      checked_cast<std::int32_t>(line.range_low + (line.kind == Line::Kind::lower ? -offset : offset));
  if (!value) return fail("JBIG2 number out of range");
  return value;
}

struct LengthRun {
  std::uint32_t length;
  std::size_t count;
};

// Table 29.
Result<LengthRun> read_length_run(std::uint32_t run_code, const std::vector<Line>& so_far, BitReader& bits) {
  enum { repeat_previous = 32, few_zeros, many_zeros };
  // Codes below 32 are themselves a prefix length for one symbol. Code 33 followed by the bits 101
  // gives 3 + 5 = 8 symbols without a code.
  switch (run_code) {
    case repeat_previous:
      if (so_far.empty()) return fail(invalid_table);
      return LengthRun{so_far.back().prefix_len, 3 + TRY(read_bits(bits, 2))};
    case few_zeros: return LengthRun{0, 3 + TRY(read_bits(bits, 3))};
    case many_zeros: return LengthRun{0, 11 + TRY(read_bits(bits, 7))};
    default: return LengthRun{run_code, 1};
  }
}

}  // namespace

Result<Jbig2HuffmanTable> Jbig2HuffmanTable::build(std::vector<Line> lines) {
  Jbig2HuffmanTable table;
  for (const Line& line : lines) {
    if (line.prefix_len > max_prefix_len) return fail(invalid_table);
    ++table.counts_[line.prefix_len];
  }
  // Counts the prefixes taken at each length, where a shorter code takes up two of the next
  // length. Lengths 1, 2, 3, 3 use 1 of 2, 3 of 4 and 8 of 8; lengths 1, 1, 2 would need 5 of 4
  // and fail.
  std::uint64_t used = 0;
  for (unsigned length = 1; length <= max_prefix_len; ++length) {
    used = 2 * used + table.counts_[length];
    if (used > std::uint64_t{1} << length) return fail(invalid_table);
  }
  // Lines of equal length must keep their order, since it decides which gets the lower code.
  std::ranges::stable_sort(lines, {}, &Line::prefix_len);
  table.lines_ = std::move(lines);
  return table;
}

Result<IntegerResult> Jbig2HuffmanTable::decode(BitReader& bits, Jbig2Budget& budget) const {
  std::uint64_t first_line = counts_[0];
  std::uint64_t rank = 0;  // Of the bits so far, among the codes of their length.
  for (unsigned length = 1; length <= max_prefix_len; ++length) {
    rank = 2 * rank + TRY(read_bits(bits, 1));
    TRY(budget.charge_steps(lines_.size()));
    if (rank < counts_[length]) return read_value(lines_[first_line + rank], bits);
    rank -= counts_[length];
    first_line += counts_[length];
  }
  return fail("invalid JBIG2 Huffman code");
}

Result<std::int32_t> Jbig2HuffmanTable::decode_value(BitReader& bits, Jbig2Budget& budget) const {
  return required(TRY(decode(bits, budget)), "unexpected JBIG2 out-of-band value");
}

Result<const Jbig2HuffmanTable*> TableSelector::select(unsigned selector, unsigned first_standard,
                                                       unsigned standard_count) {
  if (selector < standard_count) return &standard_huffman_table(first_standard + selector);
  if (selector != 3) return fail("invalid JBIG2 Huffman table selection");
  return next_custom();
}

// Each call uses up a table, even if the caller drops the result.
Result<const Jbig2HuffmanTable*> TableSelector::next_custom() {
  if (next_ == custom_.size()) return fail("missing JBIG2 Huffman table");
  return custom_[next_++];
}

Result<Jbig2HuffmanTable> decode_table_segment(ByteReader reader, Jbig2Budget& budget) {
  const std::uint8_t flags = TRY(reader.byte());
  const bool has_out_of_band = flag_bit(flags, 0);
  const unsigned prefix_bits = flag_bits(flags, 1, 3) + 1;
  const unsigned range_bits = flag_bits(flags, 4, 3) + 1;
  const std::int64_t low = TRY(reader.be<std::int32_t>());
  const std::int64_t high = TRY(reader.be<std::int32_t>());
  if (high <= low) return fail(invalid_table);

  BitReader bits(reader.rest());
  std::vector<Line> lines;
  for (std::int64_t start = low; start < high; start += std::int64_t{1} << lines.back().range_len) {
    TRY(budget.charge_bytes(bytes_per_line));
    TRY(budget.charge_steps(1));
    lines.push_back({start, TRY(read_bits(bits, prefix_bits)), TRY(read_bits(bits, range_bits))});
    // Must come before the loop's increment, which shifts by this length: the field can hold up to
    // 255, more than a 64-bit shift allows.
    if (lines.back().range_len > unbounded_range) return fail(invalid_table);
  }
  lines.push_back({low - 1, TRY(read_bits(bits, prefix_bits)), unbounded_range, Line::Kind::lower});
  lines.push_back({high, TRY(read_bits(bits, prefix_bits)), unbounded_range});
  if (has_out_of_band) lines.push_back({0, TRY(read_bits(bits, prefix_bits)), 0, Line::Kind::out_of_band});
  return Jbig2HuffmanTable::build(std::move(lines));
}

Result<Jbig2HuffmanTable> decode_symbol_id_table(BitReader& bits, std::size_t symbol_count,
                                                 Jbig2Budget& budget) {
  constexpr std::int64_t run_code_count = 35;
  constexpr std::uint64_t fixed_cost = 4288;
  TRY(budget.charge_bytes(bytes_per_line * symbol_count + fixed_cost));
  std::vector<Line> run_lines;
  for (std::int64_t code = 0; code < run_code_count; ++code)
    run_lines.push_back({code, TRY(read_bits(bits, 4))});
  const Jbig2HuffmanTable run_codes = TRY(Jbig2HuffmanTable::build(std::move(run_lines)));

  std::vector<Line> lines;
  lines.reserve(symbol_count);
  while (lines.size() < symbol_count) {
    const LengthRun run = TRY(read_length_run(TRY(run_codes.decode_value(bits, budget)), lines, bits));
    if (run.count > symbol_count - lines.size()) return fail(invalid_table);
    // The index is the whole value: range_len stays 0, so no offset bits follow the code.
    for (std::size_t i = 0; i < run.count; ++i) lines.push_back({std::ssize(lines), run.length});
  }
  bits.align_to_byte();
  return Jbig2HuffmanTable::build(std::move(lines));
}

}  // namespace vexa::codecs::jbig2
