/*
 * Reads the INDEX and DICT structures of CFF data with bounds checks and a budget charge as it
 * goes. An INDEX is validated once and afterwards gives out views of its items. A DICT is a run of
 * operands, each followed by more operands or by the operator they belong to; they are gathered
 * until that operator arrives and then handed to the callback together.
 */
#include "pdf/fonts/cff_data.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "base/number_text.h"

namespace vexa::pdf {
namespace {

constexpr std::string_view malformed_index = "malformed CFF INDEX";
constexpr std::string_view malformed_dict = "malformed CFF DICT";

constexpr std::uint8_t escape_byte = 12;
constexpr std::uint8_t last_dict_operator = 21;
constexpr std::uint8_t short_integer = 28;
constexpr std::uint8_t long_integer = 29;
constexpr std::uint8_t real_number = 30;

// Each byte holds two nibbles, the high one first, which are spelled out as text until the end
// nibble: 3A 5C 2F gives "3.5e-2", or 0.035. Nibble 13 stands for nothing, and its "?" makes the
// text fail to parse.
Result<double> read_real(ByteReader& reader, PdfBudget& budget) {
  static constexpr std::array<std::string_view, 15> nibble_texts = {"0", "1", "2", "3", "4",  "5", "6", "7",
                                                                    "8", "9", ".", "e", "e-", "?", "-"};
  constexpr int end_nibble = 0xF;
  constexpr std::size_t max_length = 64;
  std::string text;
  while (true) {
    TRY(budget.charge_working_memory());
    const int byte = TRY(reader.byte());
    for (const int nibble : {byte >> 4, byte & 0xF}) {
      if (nibble == end_nibble) {
        const auto value = parse_f64(text);
        if (!value || !std::isfinite(*value)) return fail(malformed_dict);
        return *value;
      }
      text += nibble_texts[nibble];
      if (text.size() > max_length) return fail(malformed_dict);
    }
  }
}

Result<double> read_dict_operand(std::uint8_t first, ByteReader& reader, PdfBudget& budget) {
  if (first == real_number) return read_real(reader, budget);
  if (first == long_integer) return TRY(reader.be<std::int32_t>());
  if (first == short_integer || (first >= 32 && first <= 254)) return read_cff_integer(first, reader);
  // Bytes 22 to 27, 31 and 255 start neither an operator nor an operand.
  return fail(malformed_dict);
}

}  // namespace

Result<CffIndex> CffIndex::read(ByteReader& reader, PdfBudget& budget) {
  CffIndex index;
  index.count_ = TRY(reader.be<std::uint16_t>());
  TRY(budget.charge_working_memory(index.count_ + 1));
  // An empty INDEX is the count alone, without an offset size or offsets.
  if (index.count_ == 0) return index;

  index.offset_size_ = TRY(reader.byte());
  if (index.offset_size_ < 1 || index.offset_size_ > 4) return fail(malformed_index);
  // One offset more than there are items, as the last marks the end of the data. Offsets count
  // from 1: with 1, 3 and 3, the first item has two bytes, the second none, and two bytes of data
  // follow.
  index.offsets_ = TRY(reader.bytes((index.count_ + 1) * index.offset_size_));
  if (index.offset(0) != 1) return fail(malformed_index);
  for (std::size_t i = 0; i < index.count_; ++i) {
    // `item` relies on this order: its subtraction cannot wrap, and no item reaches beyond the
    // last offset, which sets the length of the data.
    if (index.offset(i + 1) < index.offset(i)) return fail(malformed_index);
  }
  index.data_ = TRY(reader.bytes(index.offset(index.count_) - 1));
  return index;
}

std::optional<ByteView> CffIndex::item(std::size_t index) const {
  if (index >= count_) return std::nullopt;
  return data_.subspan(offset(index) - 1, offset(index + 1) - offset(index));
}

std::size_t CffIndex::offset(std::size_t index) const {
  std::size_t value = 0;
  for (const std::uint8_t byte : offsets_.subspan(index * offset_size_, offset_size_))
    value = value << 8 | byte;
  return value;
}

// One byte covers -107 to 107, with 139 for 0. Two bytes continue from there: 247 and 0 give 108,
// 250 and 255 give 1131, and 251 and 0 give -108.
Result<double> read_cff_integer(std::uint8_t first, ByteReader& reader) {
  if (first == short_integer) return TRY(reader.be<std::int16_t>());
  if (first <= 246) return first - 139;
  const int second = TRY(reader.byte());
  return first <= 250 ? (first - 247) * 256 + second + 108 : -(first - 251) * 256 - second - 108;
}

// The pair 12, 7 becomes 0x107, which no operator of a single byte can equal.
Result<int> read_cff_operator(std::uint8_t first, ByteReader& reader) {
  if (first != escape_byte) return first;
  return cff_escaped + TRY(reader.byte());
}

Status parse_cff_dict(ByteView data, PdfBudget& budget, const CffDictHandler& handle) {
  ByteReader reader(data, truncated_cff);
  std::vector<double> operands;
  while (!reader.at_end()) {
    TRY(budget.charge_working_memory());
    const std::uint8_t first = TRY(reader.byte());
    if (first <= last_dict_operator) {
      // The operands are cleared after the call, so a handler must copy what it wants to keep.
      TRY(handle(TRY(read_cff_operator(first, reader)), operands));
      operands.clear();
    } else {
      if (operands.size() == max_cff_operands) return fail(malformed_dict);
      operands.push_back(TRY(read_dict_operand(first, reader, budget)));
    }
  }
  // Operands at the end have no operator to belong to.
  if (!operands.empty()) return fail(malformed_dict);
  return {};
}

}  // namespace vexa::pdf
