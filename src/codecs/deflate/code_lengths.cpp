/*
 * Builds Huffman codes with a limit on their length. build_limited_code_lengths() makes a leaf for
 * each used symbol, merges the leaves into a tree with a heap, and reads the lengths off from the
 * root down. Lengths beyond the limit are clamped and the counts per length repaired, after which
 * the rarest symbols get the longest codes. assign_codes() then derives the bits from the lengths
 * alone, for these tables as for the fixed ones.
 */
#include "codecs/deflate/code_lengths.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace vexa::codecs::deflate {
namespace {

// Also the highest `max_length` that the count arrays have room for.
constexpr unsigned longest_code = 15;
using LengthCounts = std::array<unsigned, longest_code + 1>;

struct Node {
  std::uint32_t frequency = 0;
  std::optional<std::size_t> symbol;  // Leaves have one.
  unsigned depth = 0;                 // Breaks ties in favour of shallow trees.
  std::size_t parent = 0;
  unsigned length = 0;
};

std::vector<Node> collect_leaves(std::span<const std::uint32_t> frequencies) {
  std::vector<Node> leaves;
  for (std::size_t symbol = 0; symbol < frequencies.size(); ++symbol) {
    if (frequencies[symbol] != 0) leaves.push_back({frequencies[symbol], symbol});
  }
  // A lone symbol 0 or 1 is joined by the one above it, a higher one by symbol 0; without any
  // symbols, 0 and 1 are added.
  while (leaves.size() < 2) {
    const bool room_above = !leaves.empty() && *leaves.back().symbol < 2;
    leaves.push_back({1, room_above ? *leaves.back().symbol + 1 : 0});
  }
  return leaves;
}

void sift_down(std::vector<std::size_t>& heap, std::size_t position, const std::vector<Node>& nodes) {
  const auto precedes = [&](std::size_t a, std::size_t b) {
    return std::pair(nodes[a].frequency, nodes[a].depth) <= std::pair(nodes[b].frequency, nodes[b].depth);
  };
  for (std::size_t child = 2 * position + 1; child < heap.size(); child = 2 * position + 1) {
    if (child + 1 < heap.size() && precedes(heap[child + 1], heap[child])) ++child;
    if (precedes(heap[position], heap[child])) break;
    std::swap(heap[position], heap[child]);
    position = child;
  }
}

// Adds the inner nodes, the root last. Returns all the others in the order of their merging, rarest first.
std::vector<std::size_t> build_tree(std::vector<Node>& nodes) {
  std::vector<std::size_t> heap(nodes.size());
  for (std::size_t i = 0; i < heap.size(); ++i) heap[i] = i;
  for (std::size_t i = heap.size() / 2; i-- > 0;) sift_down(heap, i, nodes);

  std::vector<std::size_t> merged;
  while (heap.size() >= 2) {
    const std::size_t first = std::exchange(heap.front(), heap.back());
    heap.pop_back();
    sift_down(heap, 0, nodes);
    // The new node's index enters the heap before the node exists, so the node must be pushed
    // before the heap is sifted again.
    const std::size_t second = std::exchange(heap.front(), nodes.size());
    merged.insert(merged.end(), {first, second});
    nodes[first].parent = nodes[second].parent = nodes.size();
    nodes.push_back({.frequency = nodes[first].frequency + nodes[second].frequency,
                     .depth = std::max(nodes[first].depth, nodes[second].depth) + 1});
    sift_down(heap, 0, nodes);
  }
  return merged;
}

// Each round pairs a leaf that was too deep with the deepest one that still has room below it.
void fold_overflow(LengthCounts& counts, int overflow, unsigned max_length) {
  for (; overflow > 0; overflow -= 2) {
    unsigned length = max_length - 1;
    while (counts[length] == 0) --length;
    // A leaf moves down one level and an overflowing one becomes its sibling, so the number of
    // leaves stays the same. Frequencies 4, 2, 1, 1 with a limit of 2 are clamped to one code of
    // length 1 and three of length 2; one round makes that four of length 2.
    --counts[length];
    counts[length + 1] += 2;
    --counts[max_length];
  }
}

}  // namespace

void assign_codes(CodeTable& table) {
  LengthCounts counts{};
  // Unused symbols are left out, or they would shift the first code of length 1.
  for (const Code& code : table) counts[code.length] += code.length != 0;
  LengthCounts next{};
  for (unsigned length = 1; length <= longest_code; ++length) {
    // The lengths 2, 1, 3, 3 give the first codes 10, 0 and 110 for lengths 2, 1 and 3.
    next[length] = (next[length - 1] + counts[length - 1]) * 2;
  }
  for (Code& code : table) {
    const unsigned value = next[code.length]++;
    // Reverses the code, so 110 is kept as 011. `bits` has to be 0 beforehand.
    for (unsigned bit = 0; bit < code.length; ++bit) code.bits = code.bits << 1 | (value >> bit & 1);
  }
}

const FixedCodes& fixed_codes() {
  static const FixedCodes codes = [] {
    // All 288 literals take part, though BlockWriter counts only 286: without the last two, the
    // 9-bit codes would start too low.
    FixedCodes fixed{CodeTable(288, {.length = 8}), CodeTable(30, {.length = 5})};
    std::fill(&fixed.literals[144], &fixed.literals[256], Code{.length = 9});
    std::fill(&fixed.literals[256], &fixed.literals[280], Code{.length = 7});
    assign_codes(fixed.literals);
    assign_codes(fixed.distances);
    return fixed;
  }();
  return codes;
}

CodeTable build_limited_code_lengths(std::span<const std::uint32_t> frequencies, unsigned max_length) {
  std::vector<Node> nodes = collect_leaves(frequencies);
  // The highest symbol need not be the last leaf, as collect_leaves() may have added symbol 0
  // behind it.
  CodeTable table(*std::ranges::max(nodes, {}, &Node::symbol).symbol + 1);
  const std::vector<std::size_t> merged = build_tree(nodes);

  LengthCounts counts{};
  int overflow = 0;
  // Backwards, parents come before their children. The root is not in the list and keeps length 0.
  for (auto index = merged.rbegin(); index != merged.rend(); ++index) {
    Node& node = nodes[*index];
    // Counts inner nodes below the limit too, which is why fold_overflow() takes off two a round.
    overflow += nodes[node.parent].length == max_length;
    node.length = std::min(nodes[node.parent].length + 1, max_length);
    if (node.symbol) ++counts[node.length];
  }
  fold_overflow(counts, overflow, max_length);

  unsigned length = max_length;
  for (const std::size_t index : merged) {
    if (!nodes[index].symbol) continue;
    while (counts[length] == 0) --length;
    --counts[length];
    // `overflow` was passed by value and still tells whether the counts were changed. If not, each
    // leaf keeps its own depth.
    table[*nodes[index].symbol].length = overflow > 0 ? length : nodes[index].length;
  }
  assign_codes(table);
  return table;
}

}  // namespace vexa::codecs::deflate
