#pragma once

#include <array>
#include <optional>

#include "base/bytes.h"
#include "codecs/deflate/code_lengths.h"

namespace vexa::codecs::deflate {

inline constexpr std::size_t min_match = 3;
inline constexpr std::size_t max_match = 258;
inline constexpr std::size_t max_stored_size = 65535;

// A symbol of one of the three alphabets, and the extra bits that follow its code.
struct Symbol {
  std::uint16_t value = 0;
  std::uint16_t extra = 0;
  std::uint8_t extra_bits = 0;
};

// Collects literals and matches, and writes them in whichever of the three kinds of block is smallest.
class BlockWriter {
 public:
  explicit BlockWriter(Bytes& output) : output_(output) {}

  void add_literal(std::uint8_t byte) {
    tokens_.push_back({{byte}});
    ++literal_frequencies_[byte];
  }
  void add_match(std::size_t length, std::size_t distance);
  bool full() const { return tokens_.size() == tokens_per_block; }

  // `raw` is the input that the block covers, if storing it is an option. The final block completes its byte.
  void write_block(std::optional<ByteView> raw, bool final);

  void write_stored(ByteView raw, bool final);

 private:
  static constexpr std::size_t tokens_per_block = 16383;

  enum class BlockType { stored, fixed, dynamic };

  struct Token {
    Symbol literal_or_length;
    Symbol distance;
  };

  struct DynamicHeader;

  void write_bits(std::uint32_t bits, unsigned count);
  void fill_byte();
  void write_start(BlockType type, bool final);
  void write_symbol(const CodeTable& codes, Symbol symbol);
  void write_header(const DynamicHeader& header);
  void write_tokens(const CodeTable& literals, const CodeTable& distances);
  std::uint64_t coded_bits(const CodeTable& literals, const CodeTable& distances) const;

  Bytes& output_;
  std::uint64_t bit_buffer_ = 0;  // Least significant bit first.
  unsigned bit_count_ = 0;
  std::vector<Token> tokens_;
  std::array<std::uint32_t, 286> literal_frequencies_{};
  std::array<std::uint32_t, 30> distance_frequencies_{};
  std::uint64_t extra_bits_ = 0;
};

}  // namespace vexa::codecs::deflate
