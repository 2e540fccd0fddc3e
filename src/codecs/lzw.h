// Variable-width LZW as in TIFF 6.0, section 13, and ISO 32000-1, 7.4.4.
#pragma once

#include <array>

#include "base/bytes.h"
#include "base/stop_test.h"

namespace vexa::codecs {

// The defaults are those of TIFF and PDF.
struct LzwFormat {
  double early_change = 1;    // Codes widen when the next free one is 2^width less this.
  unsigned literal_bits = 8;  // 2 to 8. The clear code and the end code follow the literals.
  bool lsb_first = false;
};

// All that lzw_decode remembers between calls: `LzwDecoderState state({.early_change = 0});`.
struct LzwDecoderState {
  static constexpr unsigned table_size = 4096;

  explicit LzwDecoderState(LzwFormat format = {});

  LzwFormat format;
  std::array<std::uint16_t, table_size> prefix{};
  std::array<std::uint8_t, table_size> suffix{};
  std::array<std::uint8_t, table_size> stack{};  // The undelivered bytes of a string, its last at the bottom.
  unsigned stack_len = 0;
  std::uint32_t bit_buffer = 0;
  unsigned bit_count = 0;
  unsigned clear_code;
  unsigned next_code = 0;
  unsigned code_width = 0;
  bool has_previous = false;
  unsigned previous_code = 0;
  std::uint8_t previous_first_byte = 0;
  bool ended = false;
};

enum class LzwStatus {
  need_input,   // All the input is consumed and the next code is not complete.
  output_full,  // Decoded bytes are waiting for room.
  end_of_data,
  invalid_code,
};

struct LzwResult {
  std::size_t consumed = 0;
  std::size_t written = 0;
  LzwStatus status = LzwStatus::need_input;
};

// Decodes as far as it can, and resumes at any byte of the input or the output. The work of a call is
// bounded by the sizes of the two.
LzwResult lzw_decode(LzwDecoderState& state, ByteView input, MutableByteView output);

// One TIFF strip. Fails only when `stop` does.
Result<Bytes> encode_tiff_lzw(ByteView input, const StopTest& stop = {});

}  // namespace vexa::codecs
