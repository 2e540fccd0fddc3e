// The colour operators (ISO 32000-1, 8.6.8), which reach the device rewritten as Operator describes.
#pragma once

#include "pdf/content/operands.h"
#include "pdf/content/paint_context.h"

namespace vexa::pdf {

enum class PaintSide { fill, stroke };

// g, rg or k for filling; G, RG or K for stroking.
std::string_view device_color_operator(DeviceSpace space, PaintSide side);

Array number_operands(std::span<const double> numbers);

bool is_color_operator(std::string_view name);
Status run_color_operator(PaintContext& context, GraphicsState& state, std::string_view name,
                          Operands operands);

}  // namespace vexa::pdf
