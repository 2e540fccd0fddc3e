// The two containers of the Compact Font Format (Adobe Technical Note 5176, 4 and 5).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "base/byte_reader.h"
#include "pdf/reader/pdf_budget.h"

namespace vexa::pdf {

inline constexpr std::string_view truncated_cff = "truncated CFF data";
inline constexpr std::size_t max_cff_operands = 48;

// An operator that follows the escape byte has this added.
inline constexpr int cff_escaped = 0x100;

// A validated INDEX, viewing the font program.
class CffIndex {
 public:
  // Costs a parser step for each item, and one more.
  static Result<CffIndex> read(ByteReader& reader, PdfBudget& budget);

  std::size_t size() const { return count_; }

  // Nothing beyond the last.
  std::optional<ByteView> item(std::size_t index) const;

 private:
  std::size_t offset(std::size_t index) const;

  ByteView offsets_;
  ByteView data_;
  std::size_t offset_size_ = 0;
  std::size_t count_ = 0;
};

// The integer forms that a DICT and a charstring share. `first` has been read, and is 28 or in 32 to 254.
Result<double> read_cff_integer(std::uint8_t first, ByteReader& reader);

// `first` has been read; when it is the escape byte, the next one completes it.
Result<int> read_cff_operator(std::uint8_t first, ByteReader& reader);

using CffDictHandler = std::function<Status(int key, std::span<const double> operands)>;

// Hands over each entry of a DICT. Costs a parser step for each token and each byte of a real number.
Status parse_cff_dict(ByteView data, PdfBudget& budget, const CffDictHandler& handle);

}  // namespace vexa::pdf
