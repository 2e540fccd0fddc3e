#pragma once

#include <string_view>
#include <vector>

#include "pdf/paint/operators.h"

namespace vexa::pdf {

enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

// The line state of ISO 32000-1, 8.4.3, in user space. All values are finite.
struct StrokeParams {
  std::vector<double> dash_array;  // Empty for a solid line; else none is negative and their sum is positive.
  double line_width = 1;
  double miter_limit = 10;
  double dash_phase = 0;
  LineCap cap = LineCap::butt;
  LineJoin join = LineJoin::miter;
};

// Carries out w, M, J, j or d.
Status apply_line_style(StrokeParams& stroke, std::string_view name, Operands operands, WorkBudget& work);

}  // namespace vexa::pdf
