// Tables B.1 to B.13 of T.88.
#include "codecs/jbig2/huffman.h"

namespace vexa::codecs::jbig2 {
namespace {

constexpr unsigned table_count = 13;

struct Range {
  std::uint32_t prefix_len;
  std::uint32_t range_len;
};

// The ranges follow one another from `low` on. A prefix length of 0 says that the table has no such line.
std::vector<Jbig2HuffmanLine> lines_of(std::int64_t low, std::initializer_list<Range> ranges,
                                       std::uint32_t lower, std::uint32_t upper,
                                       std::uint32_t out_of_band = 0) {
  using Kind = Jbig2HuffmanLine::Kind;
  // Line order matters, because build() gives codes of equal length in this order. In table 2 the
  // upper line and out of band both have 6 bits, so they become 111110 and 111111.
  std::vector<Jbig2HuffmanLine> lines;
  std::int64_t start = low;
  // Table 1 starts at 0: 4 offset bits cover 0 to 15, 8 bits cover 16 to 271 and 16 bits cover 272
  // to 65807, which leaves the upper line to start at 65808.
  for (const Range range : ranges) {
    lines.push_back({start, range.prefix_len, range.range_len});
    start += 1 << range.range_len;
  }
  // Starts just below the first range and runs downwards, so in table 3, which begins at -256, it
  // starts at -257.
  if (lower != 0) lines.push_back({low - 1, lower, 32, Kind::lower});
  lines.push_back({start, upper, 32});
  if (out_of_band != 0) lines.push_back({0, out_of_band, 0, Kind::out_of_band});
  return lines;
}

}  // namespace

// After the ranges come the prefix lengths of the lower line, the upper line and out of band. An
// unknown number gives an empty list.
std::vector<Jbig2HuffmanLine> standard_huffman_lines(unsigned number) {
  // clang-format off
  switch (number) {
    case 1: return lines_of(0, {{1, 4}, {2, 8}, {3, 16}}, 0, 3);
    case 2: return lines_of(0, {{1, 0}, {2, 0}, {3, 0}, {4, 3}, {5, 6}}, 0, 6, 6);
    case 3: return lines_of(-256, {{8, 8}, {1, 0}, {2, 0}, {3, 0}, {4, 3}, {5, 6}}, 8, 7, 6);
    case 4: return lines_of(1, {{1, 0}, {2, 0}, {3, 0}, {4, 3}, {5, 6}}, 0, 5);
    case 5: return lines_of(-255, {{7, 8}, {1, 0}, {2, 0}, {3, 0}, {4, 3}, {5, 6}}, 7, 6);
    // The first seven ranges span 2048 values, so the eighth, with the shortest prefix, starts at
    // 0. Changing one range length would move every later range.
    case 6: return lines_of(-2048, {{5, 10}, {4, 9}, {4, 8}, {4, 7}, {5, 6}, {5, 5}, {4, 5}, {2, 7}, {3, 7},
                                    {3, 8}, {4, 9}, {4, 10}}, 6, 6);
    case 7: return lines_of(-1024, {{4, 9}, {3, 8}, {4, 7}, {5, 6}, {5, 5}, {4, 5}, {4, 5}, {5, 5}, {5, 6},
                                    {4, 7}, {3, 8}, {3, 9}, {3, 10}}, 5, 5);
    // Two lines have 2-bit codes: 00 for the values 0 and 1, and 01 for out of band.
    case 8: return lines_of(-15, {{8, 3}, {9, 1}, {8, 1}, {9, 0}, {7, 0}, {4, 0}, {2, 1}, {5, 0}, {6, 0},
                                  {3, 4}, {6, 1}, {4, 4}, {4, 5}, {5, 6}, {5, 7}, {6, 7}, {7, 8}, {6, 10}},
                            9, 9, 2);
    case 9: return lines_of(-31, {{8, 4}, {9, 2}, {8, 2}, {9, 1}, {7, 1}, {4, 1}, {3, 1}, {3, 1}, {5, 1},
                                  {6, 1}, {3, 5}, {6, 2}, {4, 5}, {4, 6}, {5, 7}, {5, 8}, {6, 8}, {7, 9},
                                  {6, 11}}, 9, 9, 2);
    case 10: return lines_of(-21, {{7, 4}, {8, 0}, {7, 0}, {5, 0}, {2, 2}, {5, 0}, {6, 0}, {7, 0}, {8, 0},
                                   {2, 6}, {5, 5}, {6, 5}, {6, 6}, {6, 7}, {6, 8}, {6, 9}, {6, 10}, {7, 11}},
                             8, 8, 2);
    case 11: return lines_of(1, {{1, 0}, {2, 1}, {4, 0}, {4, 1}, {5, 1}, {5, 2}, {6, 2}, {7, 2}, {7, 3},
                                 {7, 4}, {7, 5}, {7, 6}}, 0, 7);
    case 12: return lines_of(1, {{1, 0}, {2, 0}, {3, 1}, {5, 0}, {5, 1}, {6, 1}, {7, 0}, {7, 1}, {7, 2},
                                 {7, 3}, {7, 4}, {8, 5}}, 0, 8);
    case 13: return lines_of(1, {{1, 0}, {3, 0}, {4, 0}, {5, 0}, {4, 1}, {3, 3}, {6, 1}, {6, 2}, {6, 3},
                                 {6, 4}, {6, 5}, {7, 6}}, 0, 7);
    default: return {};
  }
  // clang-format on
}

const Jbig2HuffmanTable& standard_huffman_table(unsigned number) {
  // Built once, on the first call, and kept until the program ends, so selectors can hold plain
  // pointers to the tables.
  static const auto tables = [] {
    std::array<Jbig2HuffmanTable, table_count> built;
    for (unsigned i = 0; i < table_count; ++i)
      built[i] = *Jbig2HuffmanTable::build(standard_huffman_lines(i + 1));
    return built;
  }();
  // The number must lie between 1 and 13, as the index is not checked.
  return tables[number - 1];
}

}  // namespace vexa::codecs::jbig2
