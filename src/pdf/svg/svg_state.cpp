/*
 * Carries the graphics state into SVG by wrapping each element in groups. open_state_wrappers
 * writes the opening tags and returns their number, which close_groups must get back unchanged to
 * balance both the tags and the output's depth count. write_wrapped_element does both around one
 * element, and write_fill_path builds on it.
 */
#include "pdf/svg/svg_state.h"

#include "base/number_text.h"
#include "pdf/paint/color_bytes.h"

namespace vexa::pdf {
namespace {

// Indexed by the value of BlendMode, so the order must match that of the enum.
constexpr std::array<std::string_view, 16> css_blend_names{
    "normal",      "multiply",   "screen",     "overlay",    "darken",     "lighten",
    "color-dodge", "color-burn", "hard-light", "soft-light", "difference", "exclusion",
    "hue",         "saturation", "color",      "luminosity"};

}  // namespace

Result<std::size_t> open_state_wrappers(SvgOutput& output, const SvgState& state) {
  // A clip or a mask isolates its content (CSS Masking, 5 and 7), so inside them there is nothing to blend
  // with.
  const bool blends = state.blend_mode != BlendMode::normal;
  if (blends) {
    const std::string_view name = css_blend_names[static_cast<std::size_t>(state.blend_mode)];
    TRY(output.append_limited(fmt::format(R"(<g style="mix-blend-mode:{}">)", name)));
  }
  TRY(output.work().pace(state.clip_ids.size() * 64));
  // Nested groups intersect their clips, so an element shows only where all of them let it
  // through.
  for (const std::uint64_t id : state.clip_ids) {
    TRY(output.append_limited(fmt::format(R"svg(<g clip-path="url(#c{})">)svg", id)));
  }
  if (state.soft_mask)
    TRY(output.append_limited(fmt::format(R"svg(<g mask="url(#m{})">)svg", *state.soft_mask)));
  // Must agree with the groups written above: two clips, a blend mode and a soft mask make 4.
  const std::size_t count = state.clip_ids.size() + (blends ? 1 : 0) + (state.soft_mask ? 1 : 0);
  output.open_elements(count);
  return count;
}

Status close_groups(SvgOutput& output, std::size_t count) {
  output.close_elements(count);
  for (std::size_t i = 0; i < count; ++i) TRY(output.append_limited("</g>"));
  return {};
}

Status write_wrapped_element(SvgOutput& output, const SvgState& state, std::string_view element) {
  const std::size_t wrappers = TRY(open_state_wrappers(output, state));
  TRY(output.append_limited(element));
  return close_groups(output, wrappers);
}

Status write_fill_path(SvgOutput& output, const SvgState& state, std::string_view data, const Rgb& color,
                       FillRule rule, double alpha) {
  // Returning here also spares the output a set of groups with nothing to show in them.
  if (data.empty()) return {};
  return write_wrapped_element(
      output, state,
      fmt::format(R"(<path d="{}" fill="{}" fill-opacity="{}" fill-rule="{}"/>)", data,
                  svg_rgb_color(to_rgb8(color)), format_real(alpha), svg_fill_rule(rule)));
}

}  // namespace vexa::pdf
