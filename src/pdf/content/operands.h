// Reading and checking the operands of content operators.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "base/result.h"
#include "pdf/reader/object.h"

namespace vexa::pdf {

using Operands = std::span<const PdfObject>;

// Fills `numbers` from the first operands; any further ones are ignored.
Status read_leading_numbers(Operands operands, std::span<double> numbers);

template <std::size_t count>
Result<std::array<double, count>> leading_numbers(Operands operands) {
  std::array<double, count> numbers{};
  TRY(read_leading_numbers(operands, numbers));
  return numbers;
}

Result<double> leading_number(Operands operands);
Result<Matrix> leading_matrix(Operands operands);

// The name, without its "/", that must be the only operand.
Result<std::string_view> only_name(Operands operands);

// Whether an operator may stand, with these operands, in a Type 3 glyph procedure or in a form that one
// paints.
bool validate_operator_operands(std::string_view name, Operands operands, bool allow_d0_d1);

}  // namespace vexa::pdf
