// The Huffman tables of T.88, Annex B.
#pragma once

#include <array>

#include "base/bit_reader.h"
#include "base/byte_reader.h"
#include "codecs/jbig2/budget.h"
#include "codecs/jbig2/fields.h"

namespace vexa::codecs::jbig2 {

struct Jbig2HuffmanLine {
  enum class Kind { normal, lower, out_of_band };

  std::int64_t range_low = 0;    // The top of the range, in a lower range line.
  std::uint32_t prefix_len = 0;  // 0 for a line that has no code.
  std::uint32_t range_len = 0;
  Kind kind = Kind::normal;
};

class Jbig2HuffmanTable {
 public:
  // B.3. Fails when the lengths ask for more codes than there are.
  static Result<Jbig2HuffmanTable> build(std::vector<Jbig2HuffmanLine> lines);

  // B.4. Each bit of the code costs as many steps as the table has lines.
  Result<IntegerResult> decode(BitReader& bits, Jbig2Budget& budget) const;

  // For the fields in which out of band has no meaning, and fails.
  Result<std::int32_t> decode_value(BitReader& bits, Jbig2Budget& budget) const;

 private:
  static constexpr unsigned max_prefix_len = 32;

  std::vector<Jbig2HuffmanLine> lines_;  // In the order of their codes, after those that have none.
  std::array<std::uint64_t, max_prefix_len + 1> counts_{};  // By prefix length.
};

// Tables B.1 to B.13. The last two serve only refinement, which is not decoded in Huffman form.
std::vector<Jbig2HuffmanLine> standard_huffman_lines(unsigned number);
const Jbig2HuffmanTable& standard_huffman_table(unsigned number);

// Hands out the tables that a segment's flags select: standard ones, or in turn those that it refers to.
class TableSelector {
 public:
  explicit TableSelector(std::vector<const Jbig2HuffmanTable*> custom) : custom_(std::move(custom)) {}

  // A selector counts from standard table `first_standard`, but 3 stands for a custom table.
  Result<const Jbig2HuffmanTable*> select(unsigned selector, unsigned first_standard,
                                          unsigned standard_count);
  Result<const Jbig2HuffmanTable*> next_custom();

 private:
  std::vector<const Jbig2HuffmanTable*> custom_;
  std::size_t next_ = 0;
};

// B.2.
Result<Jbig2HuffmanTable> decode_table_segment(ByteReader reader, Jbig2Budget& budget);

// 7.4.3.1.7. The table's values are the indices of the symbols.
Result<Jbig2HuffmanTable> decode_symbol_id_table(BitReader& bits, std::size_t symbol_count,
                                                 Jbig2Budget& budget);

inline Result<std::uint32_t> read_bits(BitReader& bits, unsigned count) {
  return required(bits.read(count), truncated);
}

}  // namespace vexa::codecs::jbig2
