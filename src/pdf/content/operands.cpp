/*
 * Reads operands for the interpreter and checks them for glyph procedures. The readers take what
 * they need and fail when it is missing or of the wrong type. validate_operator_operands is the
 * stricter gate: it goes by a table of operand counts and refuses any operator that it does not
 * list.
 */
#include "pdf/content/operands.h"

#include <algorithm>

#include "base/text.h"
#include "pdf/color/device_color.h"

namespace vexa::pdf {
namespace {

// For the operators that take a fixed count of numbers and nothing else.
std::optional<std::size_t> number_count(std::string_view name) {
  // BI belongs here because its dictionary and data are kept apart from the operands.
  if (is_one_of(name, {"q", "Q", "h", "n", "f", "F", "f*", "s", "S", "b", "B", "b*", "B*", "W", "W*", "BT",
                       "ET", "T*", "BI"})) {
    return 0;
  }
  if (is_one_of(name, {"G", "g", "J", "j", "M", "w", "Tc", "TL", "Tr", "Ts", "Tw", "Tz"})) return 1;
  if (is_one_of(name, {"l", "m", "Td", "TD", "d0"})) return 2;
  if (is_one_of(name, {"RG", "rg"})) return 3;
  if (is_one_of(name, {"K", "k", "v", "y", "re"})) return 4;
  if (is_one_of(name, {"c", "cm", "Tm", "d1"})) return 6;
  return std::nullopt;
}

// True for no operands at all, which the operators with a count of 0 rely on.
bool all_finite(Operands operands) {
  return std::ranges::all_of(operands,
                             [](const PdfObject& operand) { return operand.as_finite().has_value(); });
}

}  // namespace

Status read_leading_numbers(Operands operands, std::span<double> numbers) {
  if (operands.size() < numbers.size()) return fail("too few operands");
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    // When this fails, the numbers before it are already written, so the caller must discard them.
    numbers[i] = TRY(required(operands[i].as_pdf_number(), "operand is not a number"));
  }
  return {};
}

Result<double> leading_number(Operands operands) { return TRY(leading_numbers<1>(operands))[0]; }

Result<Matrix> leading_matrix(Operands operands) {
  const auto [a, b, c, d, e, f] = TRY(leading_numbers<6>(operands));
  return Matrix{a, b, c, d, e, f};
}

Result<std::string_view> only_name(Operands operands) {
  return required(operands.size() == 1 ? operands[0].as_name() : std::nullopt,
                  "operand is not a single name");
}

bool validate_operator_operands(std::string_view name, Operands operands, bool allow_d0_d1) {
  if (is_one_of(name, {"d0", "d1"}) && !allow_d0_d1) return false;
  // Tests whether there is a count, not whether it is nonzero, so q is held to its 0 operands. 1 0
  // 0 rg passes and 1 0 rg does not.
  if (const auto count = number_count(name)) return operands.size() == *count && all_finite(operands);
  if (is_one_of(name, {"SC", "sc", "SCN", "scn"})) {
    // A pattern's name is not a number, so selecting a pattern is refused.
    return device_space_with_components(operands.size()) && all_finite(operands);
  }
  if (is_one_of(name, {"CS", "cs"}))
    return device_space_from_name(only_name(operands).value_or("")).has_value();
  if (is_one_of(name, {"Do", "gs", "sh"})) return only_name(operands).has_value();
  if (is_one_of(name, {"Tj", "TJ", "'"})) return operands.size() == 1;
  if (is_one_of(name, {"d", "Tf"})) return operands.size() == 2;
  // An operator not named so far, such as BDC, ends here and is refused.
  return name == "\"" && operands.size() == 3;
}

}  // namespace vexa::pdf
