#include "codecs/deflate.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "base/arithmetic.h"
#include "codecs/checksums.h"
#include "codecs/deflate/block_writer.h"

namespace vexa::codecs {
namespace {

using deflate::max_match;
using deflate::min_match;

constexpr std::array<std::uint8_t, 2> zlib_header = {0x78, 0x9C};

constexpr std::size_t history_size = 32768;
constexpr std::size_t min_lookahead = max_match + min_match + 1;
constexpr std::size_t max_distance = history_size - min_lookahead;

constexpr std::size_t chain_length = 128;
constexpr std::size_t good_length = 8;       // After such a match, a quarter of the chain is searched.
constexpr std::size_t max_lazy_length = 16;  // Such a match is taken without a look at the next position.
constexpr std::size_t nice_length = 128;     // Such a match ends the search.
constexpr std::size_t too_far = 4096;        // Beyond this, the shortest match costs more than its literals.

struct Match {
  std::size_t length = min_match - 1;
  std::size_t distance = 0;
};

std::size_t common_length(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit) {
  std::size_t length = 0;
  for (; length + 8 <= limit; length += 8) {
    const auto difference = load_le<std::uint64_t>(a + length) ^ load_le<std::uint64_t>(b + length);
    if (difference != 0) return length + std::countr_zero(difference) / 8;
  }
  while (length < limit && a[length] == b[length]) ++length;
  return length;
}

// Hash chains over a window that slides along the input, so that positions fit 16 bits. 0 ends a chain.
class Matcher {
 public:
  explicit Matcher(ByteView input) : window_(input) {}

  // From the start of the window to the end of the input.
  ByteView window() const { return window_; }

  void slide() {
    window_ = window_.subspan(history_size);
    for (auto* table : {&hash_head_, &hash_prev_}) {
      for (std::uint16_t& position : *table)
        position = std::max<std::uint16_t>(position, history_size) - history_size;
    }
  }

  // Returns the latest earlier position with the same hash.
  std::size_t insert(std::size_t position) {
    if (position + min_match > window_.size()) return 0;
    const std::uint8_t* bytes = &window_[position];
    std::uint16_t& head = hash_head_[(bytes[0] << 10 ^ bytes[1] << 5 ^ bytes[2]) % history_size];
    return hash_prev_[position % history_size] = std::exchange(head, static_cast<std::uint16_t>(position));
  }

  // The nearest of the longest matches, if any is longer than `best`.
  Match longest_match(std::size_t position, std::size_t candidate, std::size_t best) const {
    const std::uint8_t* const here = &window_[position];
    const std::size_t longest = std::min(window_.size() - position, max_match);
    const std::size_t farthest = saturating_sub(position, max_distance);
    Match match;
    for (std::size_t tries = best >= good_length ? chain_length / 4 : chain_length;
         tries > 0 && best < longest; --tries) {
      const std::uint8_t* const there = &window_[candidate];
      if (load_le<std::uint16_t>(there + best - 1) == load_le<std::uint16_t>(here + best - 1)) {
        if (const std::size_t length = common_length(here, there, longest); length > best) {
          match = {best = length, position - candidate};
          if (best >= nice_length) break;
        }
      }
      candidate = hash_prev_[candidate % history_size];
      if (candidate <= farthest) break;
    }
    return match.length == min_match && match.distance > too_far ? Match{} : match;
  }

 private:
  ByteView window_;
  std::vector<std::uint16_t> hash_head_ = std::vector<std::uint16_t>(history_size);
  std::vector<std::uint16_t> hash_prev_ = std::vector<std::uint16_t>(history_size);
};

// Lazy matching: a match is held back for one position, and gives way to a literal if a longer one starts
// there.
class Compressor {
 public:
  Compressor(ByteView input, Bytes& output) : matcher_(input), writer_(output) {}

  Status run(const StopTest& stop) {
    while (true) {
      if (position_ > history_size + max_distance) {
        TRY(stop());
        slide();
      }
      if (position_ == matcher_.window().size()) break;
      step();
    }
    if (held_) writer_.add_literal(matcher_.window().back());
    end_block(true);
    return {};
  }

 private:
  void slide() {
    matcher_.slide();
    position_ -= history_size;
    block_start_ -= static_cast<std::ptrdiff_t>(history_size);
  }

  void step() {
    const std::size_t candidate = matcher_.insert(position_);
    const Match previous = held_.value_or(Match{});
    const bool search =
        candidate != 0 && previous.length < max_lazy_length && position_ - candidate <= max_distance;
    const Match match = search ? matcher_.longest_match(position_, candidate, previous.length) : Match{};

    if (previous.length >= min_match && match.length <= previous.length) {
      writer_.add_match(previous.length, previous.distance);
      const std::size_t end = position_ - 1 + previous.length;
      for (std::size_t covered = position_ + 1; covered < end; ++covered) matcher_.insert(covered);
      position_ = end;
      held_.reset();
      if (writer_.full()) end_block(false);
      return;
    }
    if (held_) writer_.add_literal(matcher_.window()[position_ - 1]);
    if (writer_.full()) end_block(false);
    held_ = match;
    ++position_;
  }

  void end_block(bool final) {
    std::optional<ByteView> raw;
    if (block_start_ >= 0) raw = matcher_.window().first(position_).subspan(block_start_);
    writer_.write_block(raw, final);
    block_start_ = static_cast<std::ptrdiff_t>(position_);
  }

  Matcher matcher_;
  deflate::BlockWriter writer_;
  std::size_t position_ = 0;
  std::ptrdiff_t block_start_ = 0;  // Negative once it has left the window.
  std::optional<Match> held_;       // What starts at the byte before `position_`, while that is unsent.
};

}  // namespace

Result<Bytes> zlib_compress(ByteView input, const StopTest& stop) {
  Bytes output = to_bytes(zlib_header);
  TRY(Compressor(input, output).run(stop));
  append_be<std::uint32_t>(output, adler32_update(input));
  return output;
}

void append_zlib_stored(Bytes& output, ByteView input) {
  append(output, zlib_header);
  deflate::BlockWriter writer(output);
  std::uint32_t checksum = 1;
  do {
    const ByteView block = input.first(std::min(input.size(), deflate::max_stored_size));
    input = input.subspan(block.size());
    writer.write_stored(block, input.empty());
    checksum = adler32_update(block, checksum);
  } while (!input.empty());
  append_be<std::uint32_t>(output, checksum);
}

std::uint64_t zlib_stored_size(std::uint64_t input_size) {
  constexpr std::uint64_t block_header_size = 5;
  const std::uint64_t blocks = std::max<std::uint64_t>(1, ceil_div(input_size, deflate::max_stored_size));
  return zlib_header.size() + blocks * block_header_size + input_size + sizeof(std::uint32_t);
}

}  // namespace vexa::codecs
