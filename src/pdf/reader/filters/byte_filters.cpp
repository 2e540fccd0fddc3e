/*
 * Decodes hexadecimal, base-85 and run-length data into a DecodeBuffer, which checks the size of
 * the output as it grows. What was decoded before an error stays in the buffer.
 */
#include "pdf/reader/filters/byte_filters.h"

#include <array>

#include "base/number_text.h"
#include "base/utf8.h"
#include "pdf/reader/lexer.h"

namespace vexa::pdf {
namespace {

// Up to five base-85 digits, which stand for one byte fewer.
class Ascii85Group {
 public:
  bool empty() const { return digits_ == 0; }
  bool full() const { return digits_ == 5; }

  void add(std::uint8_t character) {
    value_ = value_ * 85 + (character - '!');
    ++digits_;
  }

  Status flush(DecodeBuffer& output) {
    // Makes the final call harmless when the data ended on a full group.
    if (empty()) return {};
    if (digits_ == 1) return fail("ASCII85 data ends in a single digit");
    // Taken before the padding adds digits. Padding uses the highest digit because the lost low
    // digits can only be made up by rounding upwards: "5l" gives byte 65 this way, but would give
    // 64 if padded with zeros.
    const std::size_t length = digits_ - 1;
    while (!full()) add('u');
    std::array<std::uint8_t, 4> bytes{};
    store_be<std::uint32_t>(bytes.data(), value_);
    *this = {};
    return output.append(ByteView(bytes).first(length));
  }

 private:
  std::uint32_t value_ = 0;
  std::size_t digits_ = 0;
};

}  // namespace

Status decode_ascii_hex(ByteView input, DecodeBuffer& output, PdfBudget& budget) {
  bool high = true;
  for (const char c : as_text(input)) {
    TRY(budget.poll());
    if (c == '>') break;
    if (is_pdf_whitespace(c)) continue;
    const std::optional<std::uint8_t> digit = hex_digit_value(c);
    if (!digit) return fail("character out of range during base Hex decode: {}", to_valid_utf8({&c, 1}));
    if (high) {
      // The high half is written at once, so a lone last digit counts as if 0 followed: "A" gives
      // 0xA0.
      TRY(output.push(*digit << 4));
    } else {
      output.bytes().back() |= *digit;
    }
    high = !high;
  }
  return {};
}

Status decode_ascii85(ByteView input, DecodeBuffer& output, PdfBudget& budget) {
  Ascii85Group group;
  for (const std::uint8_t c : input) {
    TRY(budget.poll());
    if (c == '~') break;
    // Stands for four zero bytes, but only between groups; inside one it is an invalid character.
    if (c == 'z' && group.empty()) {
      TRY(output.repeat(0, 4));
    } else if (c >= '!' && c <= 'u') {
      group.add(c);
      if (group.full()) TRY(group.flush(output));
    } else if (!is_pdf_whitespace(c)) {
      return fail("invalid character in ASCII85 data");
    }
  }
  return group.flush(output);
}

Status decode_run_length(ByteView input, DecodeBuffer& output) {
  while (!input.empty() && input[0] != run_length_end) {
    const std::size_t code = input[0];
    const bool literal = code < run_length_end;
    // Code 2 copies the next 3 bytes, and code 254 repeats the next byte 257 - 254 = 3 times. A
    // run cut off by the end of the input is shortened to what is there, and a repeat without its
    // byte writes zeros.
    const ByteView run = input.subspan(1, std::min(literal ? code + 1 : 1, input.size() - 1));
    TRY(literal ? output.append(run) : output.repeat(run.empty() ? 0 : run[0], 257 - code));
    input = input.subspan(1 + run.size());
  }
  return {};
}

}  // namespace vexa::pdf
