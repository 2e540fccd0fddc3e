// A byte of options, then LZW data.

#include "codecs/lzw.h"
#include "harness.h"

namespace vexa::fuzz {

// Decodes LZW data piece by piece through a small window, carrying the decoder's state from call
// to call.
void fuzz_one(ByteView input, const StopTest&) {
  const std::uint8_t options = take_byte(input);
  // Literals have 2 to 8 bits; the values 0 and 7 both give 8.
  codecs::LzwDecoderState state({.early_change = static_cast<double>(options & 1),
                                 .literal_bits = 8U - (options >> 2 & 7) % 7,
                                 .lsb_first = (options & 2) != 0});
  // From 1 to 4096 bytes.
  Bytes window(1 + (options >> 5) * 585);
  for (std::uint64_t total = 0; total < byte_limit / 16;) {
    const codecs::LzwResult result = codecs::lzw_decode(state, input, window);
    if (result.status != codecs::LzwStatus::output_full) break;
    input = input.subspan(result.consumed);
    total += result.written;
  }
}

}  // namespace vexa::fuzz
