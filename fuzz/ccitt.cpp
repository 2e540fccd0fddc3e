// A byte each of options, columns and rows, then fax data.

#include "codecs/fax/decoder.h"
#include "harness.h"

namespace vexa::fuzz {

// Turns three leading bytes into fax settings and a size, then gives the remaining data to both
// the general fax decoder and the MMR region decoder.
void fuzz_one(ByteView input, const StopTest& stop) {
  const std::uint8_t options = take_byte(input);
  // The high bit widens the page, up to 255 * 27 = 6885 columns.
  const std::uint64_t columns = take_byte(input) * ((options & 0x80) != 0 ? 27 : 1);
  const std::uint64_t rows = take_byte(input);
  // Values 5 to 7 become 4, and K ranges from -1 to 2.
  const codecs::FaxParameters parameters{.coding = static_cast<codecs::FaxCoding>(std::min(options & 7, 4)),
                                         .k = (options >> 3 & 3) - 1,
                                         .end_of_line = (options & 0x20) != 0,
                                         .encoded_byte_align = (options & 0x40) != 0};
  ignore(codecs::ccitt_fax_decode(input, parameters, columns, (columns + 7) / 8 * rows, byte_limit, stop));
  ignore(codecs::mmr_decode_region(input, columns, rows, byte_limit, stop));
}

}  // namespace vexa::fuzz
