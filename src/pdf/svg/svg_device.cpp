/*
 * Turns paint operations into SVG text, one at a time and in order. Path segments gather in the
 * current scope until a painting operator fills, strokes or clips with them; glyphs, images and
 * shadings need no such second step, except that clipping text waits for its ET. state_ holds the
 * graphics state, and scope_ the path, the saved states and the unfinished clips. begin_group()
 * sets both aside in a frame and end_group() brings them back, so the two must come in pairs, and
 * the frame also records which elements are to be closed.
 */
#include "pdf/svg/svg_device.h"

#include "base/number_text.h"
#include "base/overloaded.h"
#include "pdf/fonts/font.h"
#include "pdf/paint/color_bytes.h"
#include "pdf/paint/glyph_stroker.h"
#include "pdf/paint/stroker.h"
#include "pdf/paint/transparency_group.h"
#include "pdf/reader/document.h"
#include "pdf/svg/svg_gradient.h"
#include "pdf/svg/svg_image.h"

namespace vexa::pdf {
namespace {

constexpr std::size_t max_open_groups = 128;

// A mask's content lies in <defs>, <mask> and a group.
constexpr std::size_t mask_elements = 3;

Matrix uniform_scaling(double factor) { return Matrix::scaling(factor, factor); }

Result<Path> transformed(const Path& path, const Matrix& matrix, WorkBudget& work) {
  TRY(work.pace(path.points().size()));
  Path result(work.pool());
  for (std::size_t i = 0; i < path.subpath_count(); ++i) {
    const Subpath points = path.subpath(i);
    // Relies on each subpath having at least one point.
    TRY(result.move_to(matrix.apply(points.front())));
    for (const Point point : points.subspan(1)) TRY(result.line_to(matrix.apply(point)));
  }
  return result;
}

}  // namespace

// Members are initialized in the order of their declaration, and two depend on it: pixels_to_page_
// reads page_to_pixels_, and new_scope() uses output_. A density of 2 gives the scales 2 and 0.5;
// one of 0.5 is raised to 1.
SvgDevice::SvgDevice(SvgOutput& output, const Rect& page_box, double pixels_per_point)
    : output_(output),
      page_box_(page_box),
      page_to_pixels_(uniform_scaling(std::max(pixels_per_point, 1.0))),
      pixels_to_page_(uniform_scaling(1 / page_to_pixels_.a)),
      scope_(new_scope()) {}

Status SvgDevice::paint(const PaintOp& op, PdfDocument& document) {
  // Even an operation that writes nothing costs a unit, so a long run of them meets the budget.
  TRY(output_.work().charge(1));
  const auto paint_shading = [&](const PaintShading& shading) -> Status {
    return write_shading(output_, state_, TRY(parse_shading(document, shading.shading, shading.color_spaces)),
                         shading.ctm, page_box_);
  };
  return std::visit(
      Overloaded{[&](const Operator& content) { return run_operator(content); },
                 [&](const BeginGroup& group) { return begin_group(group, document); },
                 [&](const EndGroup&) { return end_group(); },
                 [&](const SetGraphicsParams& params) { return set_graphics_params(params); },
                 [&](const ClearSoftMask&) {
                   // The mask's definition stays in the output; later elements just no longer
                   // refer to it.
                   state_.soft_mask.reset();
                   return Status{};
                 },
                 [&](const DrawGlyph& glyph) { return draw_glyph(glyph, document); },
                 [&](const DrawImage& image) { return draw_image(image, document); }, paint_shading,
                 [](const SetFillPattern&) { return Status(fail("unsupported pattern in SVG")); }},
      op);
}

Status SvgDevice::check_no_open_clip() const {
  if (scope_.pending_clip || scope_.text_clip) return fail("unfinished clipping path or text");
  return {};
}

Result<SvgDevice::SavedState> SvgDevice::copy_state() {
  // The two lists that can grow long. With 3 dashes and 5 clips, 8 units of work are charged and 8
  // doubles, 64 bytes, reserved before the copy is made. The reservation is stored beside the copy
  // and shares its lifetime.
  const std::size_t values = state_.stroke.dash_array.size() + state_.clip_ids.size();
  TRY(output_.work().charge(values));
  PoolReservation memory = TRY(PoolReservation::acquire(output_.work().pool(), values * sizeof(double)));
  return SavedState{state_, std::move(memory)};
}

bool SvgDevice::in_non_isolated_group() const {
  // Looks at all open groups, not just the innermost: an isolated group inside one that is not
  // isolated still counts.
  return std::ranges::any_of(groups_, &SvgGroupFrame::non_isolated);
}

Status SvgDevice::run_operator(const Operator& op) {
  switch (operator_kind(op.name)) {
    case OperatorKind::path_segment:
      // Points are stored in page space, under the matrix in force at each segment, so a later
      // change of the matrix leaves them where they are.
      return scope_.path.append(TRY(read_path_segment(op.name, op.operands)).transformed(op.ctm), output_);
    case OperatorKind::path_painting: return paint_path(op);
    // Only noted here. The clip takes effect once the next painting operator is done with the
    // path.
    case OperatorKind::clip: scope_.pending_clip = operator_fill_rule(op.name); break;
    case OperatorKind::fill_color: return state_.fill_color.apply(op.name, op.operands);
    case OperatorKind::stroke_color: return state_.stroke_color.apply(op.name, op.operands);
    case OperatorKind::line_style:
      return apply_line_style(state_.stroke, op.name, op.operands, output_.work());
    case OperatorKind::save:
      if (scope_.saved_states.size() == max_saved_states) return fail("too many saved graphics states");
      scope_.saved_states.push_back(TRY(copy_state()));
      break;
    case OperatorKind::restore:
      // A restore without a save does nothing. The list belongs to the scope, so a group cannot
      // restore states that were saved outside it.
      if (scope_.saved_states.empty()) break;
      state_ = std::move(scope_.saved_states.back().state);
      scope_.saved_states.pop_back();
      break;
    // With text_clip set the check is bound to fail; a pending path clip alone does not stop a BT.
    case OperatorKind::begin_text: return scope_.text_clip ? check_no_open_clip() : Status{};
    case OperatorKind::end_text:
      // The glyphs since BT become one clip, their union. Clipping with each in turn would leave
      // only what they have in common.
      if (const auto data = std::exchange(scope_.text_clip, std::nullopt))
        return clip_to(*data, FillRule::non_zero);
      break;
    case OperatorKind::other: break;
  }
  return {};
}

Status SvgDevice::paint_path(const Operator& op) {
  const PathPainting painting = read_path_painting(op.name);
  if (painting.close) TRY(scope_.path.close());
  // Without a solid color nothing is filled, but the path is still used for the stroke and the
  // clip below.
  if (const auto color = painting.fill ? TRY(state_.fill_color.solid()) : std::nullopt) {
    TRY(write_fill_path(output_, state_, scope_.path.data, *color, *painting.fill, state_.fill_alpha));
  }
  if (const auto color = painting.stroke ? TRY(state_.stroke_color.solid()) : std::nullopt)
    TRY(write_stroke(Stroked::path, scope_.path.flattened, op.ctm, *color));
  // Comes last, since the clip applies to later operations and not to the painting of this same
  // path.
  if (const auto rule = std::exchange(scope_.pending_clip, std::nullopt))
    TRY(clip_to(scope_.path.data, *rule));
  // Done whether or not anything was painted, so that the next path starts empty.
  scope_.path.data.clear();
  scope_.path.flattened.clear();
  return {};
}

// A line of width 0 is one pixel wide, so it is stroked in pixels. Any other is stroked in page space, where
// `path` lies, so that its outline is the same at every density.
Status SvgDevice::write_stroke(Stroked kind, const Path& path, const Matrix& ctm, const Rgb& color) {
  const bool hairline = state_.stroke.line_width == 0;
  // Declared outside the choice because `input` refers to it until the outline is made.
  const Path in_pixels = hairline ? TRY(transformed(path, page_to_pixels_, output_.work())) : Path();
  const Path& input = hairline ? in_pixels : path;
  const Matrix transform = hairline ? to_pixels(ctm) : ctm;
  const Path outline =
      TRY(kind == Stroked::glyph ? stroke_glyph_outline(input, state_.stroke, transform, output_.work())
                                 : stroke_path(state_.stroke, input, transform, output_.work()));
  // Brings a hairline's outline back from pixels: at a density of 2, its one pixel becomes half a
  // point.
  const std::string data = TRY(output_.polygon_path_data(outline, hairline ? pixels_to_page_ : Matrix{}));
  // The outline may overlap itself, and the non-zero rule leaves no holes there. It is a fill in
  // SVG but still a stroke in PDF, hence the stroke's alpha.
  return write_fill_path(output_, state_, data, color, FillRule::non_zero, state_.stroke_alpha);
}

Status SvgDevice::clip_to(std::string_view data, FillRule rule) {
  // Added to the earlier clips instead of replacing them. The list is part of state_, so a restore
  // takes the clip away again.
  state_.clip_ids.push_back(TRY(output_.write_clip_path(data, rule)));
  return {};
}

Status SvgDevice::draw_glyph(const DrawGlyph& op, PdfDocument& document) {
  TextRendering rendering = text_rendering(op.render_mode);
  // Modes 4 to 7 paint as 0 to 3 do and also clip: 7 only clips, while 3 does nothing and returns
  // below.
  rendering.clip = op.render_mode > 3;
  if (op.font.type3() != nullptr || !(rendering.fill || rendering.stroke || rendering.clip)) return {};

  const Path outline =
      TRY(glyphs_.load_glyph_outline(op.font, op.code, op.glyph_matrix, document, output_.work()));
  const std::string data = TRY(output_.polygon_path_data(outline, Matrix{}));
  if (rendering.clip) {
    // Created even for a glyph without an outline, so that text made only of spaces still clips at
    // its ET.
    std::string& clip = scope_.text_clip ? *scope_.text_clip : scope_.text_clip.emplace();
    // This text grows in memory before any of it reaches the output, so it is held to the output's
    // limit here.
    if (clip.size() + data.size() > output_.byte_limit()) return fail(svg_output_exceeded);
    clip += data;
  }
  // Must follow the clipping part, which counts empty glyphs too.
  if (outline.empty()) return {};
  if (const auto color = rendering.fill ? TRY(state_.fill_color.solid()) : std::nullopt) {
    TRY(write_fill_path(output_, state_, data, *color, FillRule::non_zero, state_.fill_alpha));
  }
  const auto color = rendering.stroke ? TRY(state_.stroke_color.solid()) : std::nullopt;
  return color ? write_stroke(Stroked::glyph, outline, op.ctm, *color) : Status{};
}

Status SvgDevice::draw_image(const DrawImage& op, PdfDocument& document) {
  const auto image = TRY(load_svg_image(document, op, state_.fill_color, output_.byte_limit()));
  if (!image) return {};
  // The image is written all the same; the flag is for the caller to act on and is not reset.
  if (in_non_isolated_group() && !is_opaque(*image)) raster_fallback_ = true;
  return write_image(output_, state_, *image, op.ctm, document.stop_test());
}

Status SvgDevice::set_graphics_params(const SetGraphicsParams& op) {
  // A parameter that is absent keeps its present value.
  state_.fill_alpha = op.fill_alpha.value_or(state_.fill_alpha);
  state_.stroke_alpha = op.stroke_alpha.value_or(state_.stroke_alpha);
  state_.blend_mode = op.blend.value_or(state_.blend_mode);
  const bool plain =
      state_.blend_mode == BlendMode::normal && state_.fill_alpha == 1 && state_.stroke_alpha == 1;
  // begin_group() starts such a group with a plain state, so testing at each change is enough: a
  // restore only leads back to a state that was plain or has already set the flag.
  if (!plain && in_non_isolated_group()) raster_fallback_ = true;
  return {};
}

Status SvgDevice::begin_group(const BeginGroup& op, PdfDocument& document) {
  if (groups_.size() == max_open_groups) return fail("groups nested too deeply");
  // Neither a group nor a mask is also possible: then the frame only keeps state and scope, and
  // the content continues with the current state.
  const bool isolated = op.group != nullptr && TRY(parse_transparency_group(document, *op.group)).isolated;
  SvgGroupFrame frame{.non_isolated = op.group != nullptr && !isolated};
  if (op.soft_mask.kind != SoftMaskKind::none) {
    frame.mask_id = TRY(begin_mask(op.soft_mask));
  } else if (op.group != nullptr) {
    // The wrappers and the <g> written next: two wrappers make 3 elements for end_group() to
    // close.
    frame.open_elements = TRY(open_state_wrappers(output_, state_)) + 1;
    TRY(output_.append_limited(fmt::format(R"(<g opacity="{}" style="isolation:{}">)",
                                           format_real(state_.fill_alpha), isolated ? "isolate" : "auto")));
    output_.open_elements(1);
  }
  // Has to come before the reset below, or the outer state would be lost.
  frame.outer_state = TRY(copy_state());
  frame.outer_scope = std::exchange(scope_, new_scope());

  // The wrappers already carry these, and none of them belongs inside a mask.
  if (frame.mask_id || op.group != nullptr) {
    // Kept, an alpha of 0.5 would count twice, on the <g> and on each element in it, and give
    // 0.25.
    state_ = {.stroke = state_.stroke, .fill_color = state_.fill_color, .stroke_color = state_.stroke_color};
  }
  groups_.push_back(std::move(frame));
  if (!op.bbox) return {};
  // Clips after the reset, which would drop it. The corners are mapped one by one, so a rotated
  // box keeps its shape, and the clip ends with the group's state.
  return clip_to(TRY(output_.polygon_path_data(op.bbox->corners(), op.matrix)), FillRule::non_zero);
}

Result<std::uint64_t> SvgDevice::begin_mask(const SoftMaskParams& params) {
  const std::uint64_t id = output_.take_id();
  const std::string box = TRY(format_box(page_box_));
  // A luminosity mask starts from its backdrop, painted over the whole page box, so places without
  // content get the backdrop's gray. The filter turns pure red into gray 0.3; the luminance
  // weights add up to 1, so 0.3 is also what the mask yields. An alpha mask needs neither.
  const bool by_luminosity = params.kind == SoftMaskKind::luminosity;
  TRY(output_.append_limited(fmt::format(
      R"(<defs><mask id="m{}" maskUnits="userSpaceOnUse" maskContentUnits="userSpaceOnUse" {} style="mask-type:{}">)",
      id, box, by_luminosity ? "luminance" : "alpha")));
  // SVG weighs the channels otherwise than PDF does (ISO 32000-1, 11.5.3), so the content is made gray first.
  TRY(output_.append_limited(
      !by_luminosity
          ? "<g>"
          : fmt::format(
                R"(<filter id="l{0}" color-interpolation-filters="sRGB"><feColorMatrix type="matrix" )"
                R"(values="0.3 0.59 0.11 0 0 0.3 0.59 0.11 0 0 0.3 0.59 0.11 0 0 0 0 0 1 0"/></filter>)"
                R"svg(<g filter="url(#l{0})"><rect {1} fill="{2}"/>)svg",
                id, box, svg_rgb_color(to_rgb8(params.backdrop)))));
  output_.open_elements(mask_elements);
  return id;
}

Status SvgDevice::end_group() {
  // An unfinished clip lives in the group's scope and would vanish with it unnoticed.
  TRY(check_no_open_clip());
  if (groups_.empty()) return fail("no group to end");
  SvgGroupFrame frame = std::move(groups_.back());
  groups_.pop_back();
  // Undoes all that the content changed, the clip to the group's box included.
  state_ = std::move(frame.outer_state.state);
  scope_ = std::move(frame.outer_scope);
  if (!frame.mask_id) return close_groups(output_, frame.open_elements);
  // Set after the restore, which would overwrite it. The mask then applies to what the outer
  // content paints next, until it is cleared or the state restored.
  state_.soft_mask = frame.mask_id;
  output_.close_elements(mask_elements);
  return output_.append_limited("</g></mask></defs>");
}

}  // namespace vexa::pdf
