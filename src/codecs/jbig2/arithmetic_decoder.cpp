/*
 * Decodes the arithmetic-coded integers and symbol numbers of JBIG2 data. Each decision is made
 * with an adaptive state chosen by the bits already read for the same value, and these states last
 * from one value to the next. Memory and decisions are charged to a shared budget, and past the
 * end of the data the decoder is fed ones.
 */
#include "codecs/jbig2/arithmetic_decoder.h"

namespace vexa::codecs::jbig2 {
namespace {

constexpr unsigned context_bits = 16;

struct IntegerRange {
  unsigned value_bits;
  std::int64_t offset;
};

// Table A.1, by the number of ones in the prefix.
constexpr IntegerRange integer_ranges[] = {{2, 0}, {4, 4}, {6, 20}, {8, 84}, {12, 340}, {32, 4436}};

}  // namespace

Result<MqDecoder> MqDecoder::start(ByteView data, Jbig2Budget& budget) {
  // The constructor reads the first byte at once.
  if (data.empty()) return fail(truncated);
  return MqDecoder(data, budget);
}

MqDecoder::MqDecoder(ByteView data, Jbig2Budget& budget) : data_(data), budget_(&budget), c_(data[0] << 16) {
  byte_in();
  c_ <<= 7;
  ct_ -= 7;
}

// After 0xFF a byte up to 0x8F brings only seven new bits, hence the shift by 9 and the count of
// 7. At a marker or the end the position stays put, so ones can be supplied without limit.
void MqDecoder::byte_in() {
  const std::uint32_t next = position_ + 1 < data_.size() ? data_[position_ + 1] : 0xFF;
  ct_ = 8;
  if (position_ < data_.size() && data_[position_] != 0xFF) {
    ++position_;
    c_ += next << 8;
  } else if (next > 0x8F) {  // A marker, or the end.
    c_ += 0xFF00;
  } else {
    ++position_;
    c_ += next << 9;
    ct_ = 7;
  }
}

void MqDecoder::renormalize() {
  for (; a_ < 0x8000; a_ <<= 1, c_ <<= 1, --ct_) {
    if (ct_ == 0) byte_in();
  }
}

Result<std::uint8_t*> MqDecoder::contexts(Family family) {
  constexpr std::size_t overhead = 128;
  Bytes& states = families_[static_cast<std::size_t>(family)];
  if (states.empty()) {
    // Charged before the memory is taken, and only on a family's first use.
    TRY(budget_->charge_bytes((1 << context_bits) + overhead));
    states.resize(1 << context_bits);
  }
  return states.data();
}

Result<IntegerResult> MqDecoder::decode_integer(Family family) {
  std::uint8_t* const states = TRY(contexts(family));
  unsigned previous = 1;
  std::uint64_t decisions = 0;
  const auto next_bit = [&] {
    const unsigned bit = decode_bit(states[previous]);
    // Keeps a leading one and, once there are that many, the last eight bits, so the index stays
    // below 512.
    previous = previous < 256 ? previous << 1 | bit : ((previous << 1 | bit) & 511) | 256;
    ++decisions;
    return bit;
  };

  const bool negative = next_bit() != 0;
  // The ones select the range: after 1, 0 come four bits with offset 4, so 0101 gives 5 + 4 = 9.
  std::size_t ones = 0;
  while (ones + 1 < std::size(integer_ranges) && next_bit() != 0) ++ones;
  std::int64_t value = 0;
  for (unsigned i = 0; i < integer_ranges[ones].value_bits; ++i) value = value << 1 | next_bit();
  value += integer_ranges[ones].offset;
  TRY(budget_->charge_steps(decisions));
  // Minus zero is no number but the out-of-band signal.
  if (negative && value == 0) return std::nullopt;
  return checked_cast<std::int32_t>(negative ? -value : value);
}

Result<std::uint32_t> MqDecoder::decode_symbol_id(unsigned code_length) {
  if (code_length > context_bits) return fail("too many JBIG2 symbols");
  if (code_length == 0) return 0;
  TRY(budget_->charge_steps(code_length));
  std::uint8_t* const states = TRY(contexts(Family::iaid));
  std::uint32_t previous = 1;
  for (unsigned i = 0; i < code_length; ++i) previous = previous << 1 | decode_bit(states[previous]);
  // Takes off the leading one: the bits 101 leave 13, and 13 - 8 is 5.
  return previous - (1U << code_length);
}

}  // namespace vexa::codecs::jbig2
