/*
 * Holds an LZW decoder that can stop and resume at any byte of its input or output, and a one-shot
 * encoder for TIFF. The decoder keeps its bits, dictionary and half-written string in
 * LzwDecoderState, and runs read_code, expand and extend_dictionary in that order for each string.
 * The encoder has its own table and widens its codes in step with the decoder.
 */
#include "codecs/lzw.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/bit_writer.h"

namespace vexa::codecs {
namespace {

constexpr unsigned max_code_width = 12;

void clear_dictionary(LzwDecoderState& state) {
  // With 8-bit literals, 256 clears, 257 ends, and strings start at 258 in 9-bit codes.
  state.next_code = state.clear_code + 2;
  state.code_width = state.format.literal_bits + 1;
  state.has_previous = false;
}

std::optional<unsigned> read_code(LzwDecoderState& state, ByteView input, std::size_t& consumed) {
  const bool lsb_first = state.format.lsb_first;
  for (; state.bit_count < state.code_width; state.bit_count += 8) {
    // The bits gathered so far stay in the state, so the next call goes on with the same code.
    if (consumed == input.size()) return std::nullopt;
    const std::uint32_t byte = input[consumed++];
    state.bit_buffer = lsb_first ? state.bit_buffer | byte << state.bit_count : state.bit_buffer << 8 | byte;
  }
  state.bit_count -= state.code_width;
  const std::uint32_t bits = lsb_first ? state.bit_buffer : state.bit_buffer >> state.bit_count;
  if (lsb_first) state.bit_buffer >>= state.code_width;
  return bits & ((1U << state.code_width) - 1);
}

// Puts the string of a valid code on the empty stack and returns its first byte.
std::uint8_t expand(LzwDecoderState& state, unsigned code) {
  unsigned length = 0;
  // A code equal to next_code is not in the table yet. It can only be the previous string followed
  // by that string's own first byte, which goes in first because the stack is written out from the
  // top.
  if (code == state.next_code) {
    state.stack[length++] = state.previous_first_byte;
    code = state.previous_code;
  }
  for (const unsigned clear_code = state.clear_code; code > clear_code; code = state.prefix[code]) {
    state.stack[length++] = state.suffix[code];
  }
  state.stack[length] = static_cast<std::uint8_t>(code);
  state.stack_len = length + 1;
  return static_cast<std::uint8_t>(code);
}

void extend_dictionary(LzwDecoderState& state, std::uint8_t first_byte) {
  // The first code after a clear has no string before it to extend, and a full table stays as it
  // is until the next clear.
  if (!state.has_previous || state.next_code == LzwDecoderState::table_size) return;
  state.prefix[state.next_code] = static_cast<std::uint16_t>(state.previous_code);
  state.suffix[state.next_code++] = first_byte;
  // With an early_change of 1, 9-bit codes give way to 10-bit ones when next_code is 511 instead
  // of 512.
  const double widen_at = (1U << state.code_width) - state.format.early_change;
  if (state.code_width < max_code_width && widen_at == state.next_code) ++state.code_width;
}

// The encoder's map from a code and the byte after it to the code of both, by open addressing.
class StringTable {
 public:
  struct Slot {
    std::uint32_t key = 0;
    std::uint32_t code = 0;  // 0 while the slot is free.
  };

  // The slot that holds the string, or else the free one that would.
  Slot& find(unsigned prefix, std::uint8_t byte) {
    // A free slot stays free until the caller gives it a non-zero code. Entries 258 to 4093 fill
    // fewer than half of the 8192 slots, so the probing ends.
    const std::uint32_t key = prefix << 8 | byte;
    std::size_t index = key * 0x9E3779B1U >> (32 - index_bits);
    while (slots_[index].code != 0 && slots_[index].key != key) index = (index + 1) % (1 << index_bits);
    slots_[index].key = key;
    return slots_[index];
  }

  void clear() { std::ranges::fill(slots_, Slot{}); }

 private:
  static constexpr unsigned index_bits = max_code_width + 1;
  std::vector<Slot> slots_ = std::vector<Slot>(1 << index_bits);
};

}  // namespace

LzwDecoderState::LzwDecoderState(LzwFormat format) : format(format), clear_code(1U << format.literal_bits) {
  clear_dictionary(*this);
}

LzwResult lzw_decode(LzwDecoderState& state, ByteView input, MutableByteView output) {
  std::size_t consumed = 0;
  std::size_t written = 0;
  while (!state.ended) {
    // Output left from an earlier code goes first, also on a new call, and no code is read until
    // the stack is empty.
    const auto count = static_cast<unsigned>(std::min<std::size_t>(state.stack_len, output.size() - written));
    const auto top = state.stack.begin() + state.stack_len;
    std::reverse_copy(top - count, top, output.data() + written);
    written += count;
    state.stack_len -= count;
    if (state.stack_len > 0) return {consumed, written, LzwStatus::output_full};

    const std::optional<unsigned> code = read_code(state, input, consumed);
    if (!code) return {consumed, written, LzwStatus::need_input};
    if (*code == state.clear_code) {
      clear_dictionary(state);
    } else if (*code == state.clear_code + 1) {
      state.ended = true;
    } else if (*code < state.next_code || (*code == state.next_code && state.has_previous)) {
      const std::uint8_t first_byte = expand(state, *code);
      extend_dictionary(state, first_byte);
      state.has_previous = true;
      state.previous_code = *code;
      state.previous_first_byte = first_byte;
    } else {
      return {consumed, written, LzwStatus::invalid_code};
    }
  }
  return {consumed, written, LzwStatus::end_of_data};
}

Result<Bytes> encode_tiff_lzw(ByteView input, const StopTest& stop) {
  constexpr unsigned clear_code = 256;
  constexpr unsigned end_code = 257;
  constexpr unsigned first_entry = 258;
  constexpr unsigned last_entry = 4093;
  constexpr unsigned first_width = 9;

  Bytes output;
  BitWriter writer(output);
  StringTable table;
  StopPacer pacer(stop);
  unsigned width = first_width;
  unsigned next_code = first_entry;
  const auto write_string = [&](unsigned code) {
    writer.write(code, width);
    // The decoder is one entry behind, so the change at 512 here meets its early change at 511.
    if (++next_code == 1U << width && width < max_code_width) ++width;
  };

  writer.write(clear_code, width);
  if (!input.empty()) {
    unsigned current = input[0];
    for (const std::uint8_t byte : input.subspan(1)) {
      TRY(pacer.advance());
      StringTable::Slot& slot = table.find(current, byte);
      if (slot.code != 0) {
        current = slot.code;
        continue;
      }
      // Has to precede write_string, which moves next_code on.
      slot.code = next_code;
      write_string(current);
      current = byte;
      if (slot.code == last_entry) {
        // Clearing here, with next_code at 4094, keeps the codes within 12 bits. `current` carries
        // over as the start of the first new string.
        writer.write(clear_code, width);
        table.clear();
        width = first_width;
        next_code = first_entry;
      }
    }
    // Also counts the entry that the decoder adds for this string, so that the end code has the
    // width it expects.
    write_string(current);
  }
  writer.write(end_code, width);
  writer.fill_byte();
  return output;
}

}  // namespace vexa::codecs
