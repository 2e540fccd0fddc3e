// The graphics state of the SVG device, and the groups that carry it around each element.
#pragma once

#include <optional>
#include <vector>

#include "pdf/color/blend_mode.h"
#include "pdf/paint/paint_color.h"
#include "pdf/paint/stroke_params.h"
#include "pdf/svg/svg_output.h"

namespace vexa::pdf {

struct SvgState {
  std::optional<std::uint64_t> soft_mask;
  StrokeParams stroke;
  std::vector<std::uint64_t> clip_ids;  // Outermost first.
  PaintColor fill_color;
  PaintColor stroke_color;
  double fill_alpha = 1;
  double stroke_alpha = 1;
  BlendMode blend_mode = BlendMode::normal;
};

// Opens a group for the blend mode, for each clip and for the soft mask, and returns how many that were.
Result<std::size_t> open_state_wrappers(SvgOutput& output, const SvgState& state);
Status close_groups(SvgOutput& output, std::size_t count);
Status write_wrapped_element(SvgOutput& output, const SvgState& state, std::string_view element);

// Empty path data writes nothing.
Status write_fill_path(SvgOutput& output, const SvgState& state, std::string_view data, const Rgb& color,
                       FillRule rule, double alpha);

}  // namespace vexa::pdf
