/*
 * Supplies the encoder's quantization and Huffman tables. The quantizers are scaled from the
 * standard ones by quality, and the Huffman specs are either the standard ones or built from
 * symbol counts. For the latter, find_code_sizes makes an unlimited Huffman tree,
 * count_limited_lengths squeezes it into sixteen bits, and optimized_table lists the symbols in
 * the order in which codes are handed out.
 */
#include "codecs/jpeg/encoder_tables.h"

#include <algorithm>
#include <numeric>

namespace vexa::codecs::jpeg {
namespace {

// Tables K.1 and K.2, row by row.
constexpr std::uint8_t base_quantizers[2][block_size] = {
    {
        16, 11, 10, 16, 24,  40,  51,  61,   //
        12, 12, 14, 19, 26,  58,  60,  55,   //
        14, 13, 16, 24, 40,  57,  69,  56,   //
        14, 17, 22, 29, 51,  87,  80,  62,   //
        18, 22, 37, 56, 68,  109, 103, 77,   //
        24, 35, 55, 64, 81,  104, 113, 92,   //
        49, 64, 78, 87, 103, 121, 120, 101,  //
        72, 92, 95, 98, 112, 100, 103, 99,   //
    },
    {
        17, 18, 24, 47, 99, 99, 99, 99,  //
        18, 21, 26, 66, 99, 99, 99, 99,  //
        24, 26, 56, 99, 99, 99, 99, 99,  //
        47, 66, 99, 99, 99, 99, 99, 99,  //
        99, 99, 99, 99, 99, 99, 99, 99,  //
        99, 99, 99, 99, 99, 99, 99, 99,  //
        99, 99, 99, 99, 99, 99, 99, 99,  //
        99, 99, 99, 99, 99, 99, 99, 99,  //
    },
};

// One more symbol than there are, which takes the code of all ones so that no real symbol does.
constexpr std::size_t symbol_count = 257;
using CodeSizes = std::array<std::size_t, symbol_count>;

// Figure K.1. A tree goes by the symbol that holds its frequency.
CodeSizes find_code_sizes(const SymbolCounts& uses) {
  std::array<std::uint64_t, symbol_count> frequencies;
  *std::ranges::copy(uses, frequencies.begin()).out = 1;
  // At first each symbol is a tree of its own.
  std::array<std::size_t, symbol_count> trees;
  std::iota(trees.begin(), trees.end(), 0);

  constexpr std::size_t none = symbol_count;
  // A frequency of zero marks a symbol that is unused or already merged. Ties go to the highest
  // index, so the extra symbol is taken before real ones that were also counted once.
  const auto rarest = [&](std::size_t except) {
    std::size_t found = none;
    for (std::size_t i = 0; i < symbol_count; ++i) {
      if (i != except && frequencies[i] != 0 && (found == none || frequencies[i] <= frequencies[found]))
        found = i;
    }
    return found;
  };

  CodeSizes sizes{};
  while (true) {
    const std::size_t first = rarest(none);
    const std::size_t second = rarest(first);
    if (second == none) return sizes;
    // The merged tree keeps the name and sum of the first, and each of its symbols gets one bit
    // longer. With counts of 5 and 1 and the extra 1, the two ones merge first and end at two
    // bits, the 5 at one.
    frequencies[first] += frequencies[second];
    frequencies[second] = 0;
    std::ranges::replace(trees, second, first);
    for (std::size_t i = 0; i < symbol_count; ++i) sizes[i] += trees[i] == first;
  }
}

// Figures K.2 and K.3.
std::array<std::uint8_t, 16> count_limited_lengths(const CodeSizes& sizes) {
  std::array<std::uint8_t, 16> limited;
  std::array<unsigned, symbol_count> counts{};
  for (const std::size_t size : sizes) ++counts[size];
  // The deepest tree of 257 symbols has codes of 256 bits.
  std::size_t longest = counts.size() - 1;
  while (longest > limited.size() || counts[longest] == 0) {
    if (counts[longest] == 0) {
      --longest;
      continue;
    }
    // The longest codes come in pairs. One of the pair takes over their common prefix, a bit
    // shorter; the other joins a symbol of a shorter length, whose code splits in two. With a
    // longest of 17 and a shorter of 15, two codes of 17 and one of 15 become three of 16, so
    // number and code space stay the same.
    std::size_t shorter = longest - 2;
    while (counts[shorter] == 0) --shorter;
    counts[longest] -= 2;
    ++counts[longest - 1];
    counts[shorter + 1] += 2;
    --counts[shorter];
  }
  // Drops the extra symbol, which holds the last of the longest codes.
  --counts[longest];
  // Entry 0 counts the unused symbols and is skipped.
  std::copy_n(counts.begin() + 1, limited.size(), limited.begin());
  return limited;
}

}  // namespace

QuantTable scaled_quant_table(TableKind kind, int quality) {
  quality = std::clamp(quality, 1, 100);
  // Quality 75 gives 50 percent, so a 16 becomes (16 * 50 + 50) / 100 = 8. Quality 100 gives 0
  // percent, and the clamp makes every entry 1.
  const int percent = quality < 50 ? 5000 / quality : 200 - 2 * quality;
  QuantTable table;
  for (std::size_t k = 0; k < block_size; ++k) {
    table[k] = std::clamp((base_quantizers[static_cast<int>(kind)][natural_position[k]] * percent + 50) / 100,
                          1, 255);
  }
  return table;
}

HuffmanSpec standard_dc_table(TableKind kind) {
  // The symbols are the sizes of DC differences; the two kinds differ only in how the code lengths
  // are shared out.
  const Bytes sizes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  if (kind == TableKind::luminance) return {{0, 1, 5, 1, 1, 1, 1, 1, 1}, sizes};
  return {{0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1}, sizes};
}

HuffmanSpec standard_ac_table(TableKind kind) {
  HuffmanSpec table;
  if (kind == TableKind::luminance) {
    table.counts = {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 125};
    table.symbols = {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13,
                     0x51, 0x61, 0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42,
                     0xB1, 0xC1, 0x15, 0x52, 0xD1, 0xF0, 0x24, 0x33, 0x62, 0x72, 0x82};
  } else {
    table.counts = {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 119};
    table.symbols = {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61,
                     0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xA1, 0xB1, 0xC1, 0x09, 0x23, 0x33,
                     0x52, 0xF0, 0x15, 0x62, 0x72, 0xD1, 0x0A, 0x16, 0x24, 0x34, 0xE1, 0x25, 0xF1};
  }
  // The codes of sixteen bits go to all other pairs of a run and a size, in order.
  for (int run = 0; run <= 15; ++run) {
    for (int size = 1; size <= 10; ++size) {
      const auto symbol = static_cast<std::uint8_t>(run << 4 | size);
      // Of the 160 pairs the luminance list already has 35, besides 0x00 and 0xF0, which leaves
      // the 125 that its last count asks for.
      if (std::ranges::count(table.symbols, symbol) == 0) table.symbols.push_back(symbol);
    }
  }
  return table;
}

HuffmanSpec optimized_table(const SymbolCounts& uses) {
  const CodeSizes sizes = find_code_sizes(uses);
  HuffmanSpec table{count_limited_lengths(sizes)};
  for (std::size_t symbol = 0; symbol < uses.size(); ++symbol) {
    if (uses[symbol] != 0) table.symbols.push_back(symbol);
  }
  // Codes go out from short to long, so the order must follow the sizes. Those from before the
  // limiting still serve, as it changes how many codes each length has but not which symbols are
  // rarer.
  std::ranges::stable_sort(table.symbols, {}, [&](std::uint8_t symbol) { return sizes[symbol]; });
  return table;
}

}  // namespace vexa::codecs::jpeg
