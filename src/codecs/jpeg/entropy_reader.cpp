/*
 * Decodes Huffman codes and feeds them bits from stuffed data. Short codes come from a direct
 * table, longer ones from a search by length; refill stops at a marker, and rest returns what was
 * read ahead.
 */
#include "codecs/jpeg/entropy_reader.h"

#include <algorithm>

namespace vexa::codecs::jpeg {

HuffmanTable::HuffmanTable(ByteView counts, ByteView symbols) : counts_(counts), symbols_(symbols) {
  std::size_t filled = 0;
  std::size_t index = 0;
  for (std::uint8_t length = 1; length <= lookup_bits; ++length) {
    // Codes for which the counts leave no room can never be read.
    for (unsigned i = 0; i < counts[length - 1] && filled < short_codes_.size(); ++i) {
      // A code fills every entry that begins with it: one of 3 bits takes 512 >> 3 = 64.
      const std::size_t span = short_codes_.size() >> length;
      std::fill_n(&short_codes_[filled], span, Entry{symbols[index++], length});
      filled += span;
    }
  }
}

HuffmanTable::Entry HuffmanTable::find_long(std::uint32_t bits) const {
  std::uint32_t first_code = 0;
  std::size_t first_index = 0;
  std::uint8_t length = 0;
  for (const std::uint8_t count : counts_) {
    const std::uint32_t code = bits >> (max_code_length - ++length);
    // Codes of one length are consecutive, so the distance from the first also gives the symbol's
    // index.
    if (code - first_code < count) return {symbols_[first_index + code - first_code], length};
    first_code = (first_code + count) * 2;
    first_index += count;
  }
  return {invalid_symbol, length};
}

void EntropyReader::refill() {
  for (; count_ <= 56 && position_ < data_.size(); count_ += 8) {
    const std::uint8_t byte = data_[position_];
    // Only 0xFF followed by zero is data.
    if (byte == 0xFF && (position_ + 1 == data_.size() || data_[position_ + 1] != 0)) return;
    position_ += byte == 0xFF ? 2 : 1;
    buffer_ |= std::uint64_t{byte} << (56 - count_);
  }
}

Status EntropyReader::status() const {
  if (!overrun()) return {};
  if (position_ == data_.size()) return fail("Truncated JPEG entropy data");
  if (position_ + 1 == data_.size()) return fail("Truncated JPEG entropy escape");
  return fail("Unexpected JPEG marker in entropy data");
}

ByteView EntropyReader::rest() const {
  std::size_t position = position_;
  // Whole unread bytes go back, two positions for an escaped 0xFF: 19 bits left return two bytes.
  for (std::int64_t unread = count_ / 8; unread > 0; --unread) {
    position -= position >= 2 && data_[position - 2] == 0xFF ? 2 : 1;
  }
  return data_.subspan(position);
}

}  // namespace vexa::codecs::jpeg
