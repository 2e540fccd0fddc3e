/*
 * Carries the operators that set the line style over into StrokeParams. A dash pattern is filtered
 * and checked as a whole, and the other operators each read one number and store it or turn it
 * into an enum value.
 */
#include "pdf/paint/stroke_params.h"

#include "base/arithmetic.h"

namespace vexa::pdf {
namespace {

// Works on local copies and assigns them last, so a failure leaves the old pattern in place. A
// first operand that is not an array changes nothing and is no error. Elements that are not
// numbers count as 0 and negative ones are dropped, so 3 -1 2 becomes 3 2.
Status set_dash_pattern(StrokeParams& stroke, Operands operands, WorkBudget& work) {
  const Array* array = operands.empty() ? nullptr : operands[0].as_array();
  if (array == nullptr) return {};
  TRY(work.charge(array->size()));

  std::vector<double> lengths;
  double total = 0;
  for (const PdfObject& element : *array) {
    const double length = element.as_pdf_number().value_or(0);
    if (!std::isfinite(length)) return fail("dash length is not finite");
    if (length < 0) continue;
    lengths.push_back(length);
    total += length;
  }
  const double phase = operands.size() > 1 ? operands[1].as_pdf_number().value_or(0) : 0;
  if (!std::isfinite(total) || !std::isfinite(phase)) return fail("dash pattern is not finite");
  // Dashes that add up to nothing could never cover a line, so they become the empty array of a
  // solid one.
  if (total == 0) lengths.clear();
  stroke.dash_array = std::move(lengths);
  stroke.dash_phase = phase;
  return {};
}

}  // namespace

Status apply_line_style(StrokeParams& stroke, std::string_view name, Operands operands, WorkBudget& work) {
  if (name == "d") return set_dash_pattern(stroke, operands, work);

  const double value = TRY(read_operand_numbers(operands, 1))[0];
  const auto style = saturating_cast<std::int32_t>(value);
  if (name == "w") {
    stroke.line_width = value;
  } else if (name == "M") {
    stroke.miter_limit = value;
  } else if (name == "J") {
    stroke.cap = style == 1 ? LineCap::round : style == 2 ? LineCap::square : LineCap::butt;
  } else {
    // Values other than 0 and 1 all give a bevel, just as unknown caps above give butt.
    stroke.join = style == 0 ? LineJoin::miter : style == 1 ? LineJoin::round : LineJoin::bevel;
  }
  return {};
}

}  // namespace vexa::pdf
