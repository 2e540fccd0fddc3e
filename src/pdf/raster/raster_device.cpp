/*
 * Carries out a page's paint operations one at a time on a canvas. Path operators gather a path in
 * pixels, which a painting operator then fills, strokes or turns into a clip; glyphs, images and
 * shadings are drawn at once. What q saves is split between the drawing state here and the
 * canvas's compositing, so the two are saved and restored together. A group sets both aside along
 * with the current scope, and its end puts them back before its layer is composited. Glyphs that
 * could not be drawn are remembered, and finish() fails unless they have been hidden since.
 */
#include "pdf/raster/raster_device.h"

#include "base/overloaded.h"
#include "pdf/fonts/glyph_outline.h"
#include "pdf/paint/color_bytes.h"
#include "pdf/paint/glyph_stroker.h"
#include "pdf/paint/stroker.h"
#include "pdf/paint/transparency_group.h"
#include "pdf/raster/image_drawing.h"
#include "pdf/raster/path_fill.h"
#include "pdf/raster/pattern_fill.h"
#include "pdf/raster/shading_fill.h"

namespace vexa::pdf {
namespace {

// In pixels. A thinner line could pass between two lines of samples, and vanish.
constexpr double least_stroke_width = 1.0 / samples_per_side;

// How much an operation counts towards the next poll of the stop test. It is not charged.
constexpr std::uint64_t pace_per_operation = 256;

}  // namespace

// The canvas must outlive the device, which keeps references to it and to its work budget. Members
// are initialised in the order of their declaration, so work_ must stay ahead of scope_, whose
// path uses its pool.
RasterDevice::RasterDevice(RasterCanvas& canvas, const Matrix& page_to_pixels, bool antialias_glyphs)
    : canvas_(canvas),
      work_(canvas.work()),
      page_to_pixels_(page_to_pixels),
      antialias_glyphs_(antialias_glyphs),
      scope_{Path(work_.pool())},
      images_(canvas.byte_limit()) {}

Status RasterDevice::paint(const PaintOp& op, PdfDocument& document) {
  TRY(work_.pace(pace_per_operation));
  return std::visit(Overloaded{
                        [&](const Operator& content) { return run_operator(content); },
                        [&](const DrawGlyph& glyph) { return draw_glyph(glyph, document); },
                        [&](const DrawImage& image) { return draw_image_op(image, document); },
                        [&](const PaintShading& shading) { return paint_shading_op(shading, document); },
                        [&](const SetFillPattern& pattern) { return set_fill_pattern(pattern, document); },
                        [&](const SetGraphicsParams& params) { return set_graphics_params(params); },
                        [&](const BeginGroup& group) { return begin_group(group, document); },
                        [&](const EndGroup&) { return end_group(); },
                        [&](const ClearSoftMask&) {
                          canvas_.compositing().soft_mask.reset();
                          return Status{};
                        },
                    },
                    op);
}

// Call it after the last operation, because a later image may still hide a glyph that was not
// drawn.
Status RasterDevice::finish() const {
  TRY(check_no_open_clip());
  return undrawn_glyphs_.check_all_hidden();
}

// A group without a layer paints straight through to what is below it, so only open layers count.
bool RasterDevice::paints_on_page() const {
  return std::ranges::none_of(group_stack_, &GroupFrame::has_layer);
}

Status RasterDevice::check_no_open_clip() const {
  if (scope_.pending_clip) return fail("clipping path without a painting operator");
  if (scope_.text_clip) return fail("clipping text without ET");
  return {};
}

Status RasterDevice::run_operator(const Operator& op) {
  switch (operator_kind(op.name)) {
    case OperatorKind::path_segment: {
      const PathSegment segment = TRY(read_path_segment(op.name, op.operands));
      // Points go to pixels with the matrix in force now, so a later change of the matrix does not
      // move the segments already in the path.
      return append_segment(scope_.path, segment.transformed(op.ctm).transformed(page_to_pixels_), work_);
    }
    case OperatorKind::path_painting: return paint_path(op);
    case OperatorKind::clip:
      if (!op.operands.empty()) return fail("clipping operator with operands");
      // Only noted here. The clip takes effect in paint_path(), once the path has been painted.
      scope_.pending_clip = operator_fill_rule(op.name);
      break;
    case OperatorKind::line_style: return apply_line_style(state_.stroke, op.name, op.operands, work_);
    case OperatorKind::fill_color:
      // A pattern lasts only until the next fill colour operator, so set_fill_pattern() has to
      // come after the operator that selects the Pattern space.
      state_.fill_pattern.reset();
      return state_.fill_color.apply(op.name, op.operands);
    case OperatorKind::stroke_color: return state_.stroke_color.apply(op.name, op.operands);
    case OperatorKind::save: return save();
    case OperatorKind::restore: restore(); break;
    case OperatorKind::begin_text:
      if (scope_.text_clip) return fail("clipping text without ET");
      break;
    case OperatorKind::end_text: return end_text();
    case OperatorKind::other: break;
  }
  return {};
}

// The order matters: the path is closed before it is stroked, the stroke lies over the fill, and
// the clip comes last so that it does not cut the painting of its own path. The path is then
// cleared for the next one.
Status RasterDevice::paint_path(const Operator& op) {
  const PathPainting painting = read_path_painting(op.name);
  if (painting.close) TRY(scope_.path.close());
  if (painting.fill) TRY(fill_current_path(*painting.fill));
  if (painting.stroke) TRY(stroke_current_path(op.ctm));
  if (const auto rule = std::exchange(scope_.pending_clip, std::nullopt)) {
    TRY(canvas_.apply_clip_path(scope_.path, *rule));
  }
  scope_.path.clear();
  return {};
}

Status RasterDevice::fill_current_path(FillRule rule) {
  if (state_.fill_color.is_pattern()) {
    if (!state_.fill_pattern) return fail("no pattern to fill with");
    // The pattern is anchored to the matrix of the page's content or of the group, not to the
    // current matrix, so it does not move with the objects it fills.
    return fill_path_with_pattern(canvas_, scope_.path, rule, *state_.fill_pattern,
                                  to_pixels(scope_.pattern_matrix), state_.fill_alpha);
  }
  const std::optional<Rgb> color = TRY(state_.fill_color.solid());
  // No colour means that there is nothing to paint, which is not a failure.
  if (!color) return {};
  const SolidPaint paint{*color, state_.fill_alpha, canvas_.vector_antialias()};
  // Only solid fills are snapped. The rectangle that results replaces the path for this fill
  // alone, so a pending stroke or clip still uses the path as given.
  const std::optional<Rect> snapped = snap_thin_rectangle(scope_.path);
  if (!snapped) return fill_path(canvas_, scope_.path, rule, paint);
  Path rectangle;
  TRY(rectangle.add_subpath(snapped->corners()));
  return fill_path(canvas_, rectangle, rule, paint);
}

Status RasterDevice::stroke_current_path(const Matrix& ctm) {
  const std::optional<Rgb> color = TRY(state_.stroke_color.solid());
  if (!color) return {};
  // The path is in pixels already. The matrix passed here is the one in force at the painting
  // operator, and serves to shape the pen.
  const Path outline =
      TRY(stroke_path(state_.stroke, scope_.path, to_pixels(ctm), work_, least_stroke_width));
  // Non-zero, so that places where the outline runs over itself in the same direction stay filled.
  return fill_path(canvas_, outline, FillRule::non_zero,
                   {*color, state_.stroke_alpha, canvas_.vector_antialias()});
}

Status RasterDevice::end_text() {
  // Taken out of the scope first, so that the next text object starts without one. Text that added
  // no clip leaves the canvas's clip as it was.
  std::optional<TextClip> text_clip = std::exchange(scope_.text_clip, std::nullopt);
  Clip& clip = canvas_.compositing().clip;
  if (text_clip) clip = TRY(std::move(*text_clip).applied_to(clip, work_));
  return {};
}

Status RasterDevice::save() {
  // The limit holds for each scope by itself, as a group starts with no saved states.
  if (scope_.saved_states.size() == max_saved_states) return fail("too many saved graphics states");
  scope_.saved_states.push_back(TRY(current_state()));
  return {};
}

void RasterDevice::restore() {
  // A Q without its q is ignored. Inside a group it cannot reach the states saved outside, which
  // were set aside with the outer scope.
  if (scope_.saved_states.empty()) return;
  restore_state(std::move(scope_.saved_states.back()));
  scope_.saved_states.pop_back();
}

// Copying the state copies the dash array, whose length the content decides. So the copy is
// charged as work, and its memory is reserved from the pool for as long as the saved state holds
// the reservation.
Result<RasterDevice::SavedState> RasterDevice::current_state() {
  const std::span dashes(state_.stroke.dash_array);
  TRY(work_.charge(dashes.size()));
  PoolReservation memory = TRY(PoolReservation::acquire(work_.pool(), dashes.size_bytes()));
  return SavedState{state_, canvas_.compositing(), std::move(memory)};
}

void RasterDevice::restore_state(SavedState state) {
  state_ = std::move(state.drawing);
  canvas_.compositing() = std::move(state.compositing);
}

Status RasterDevice::draw_glyph(const DrawGlyph& op, PdfDocument& document) {
  const TextRendering rendering = text_rendering(op.render_mode);
  // Glyphs of Type 3 fonts are passed over here, as are those whose mode neither fills, strokes
  // nor clips.
  if (op.font.type3() != nullptr || !(rendering.fill || rendering.stroke || rendering.clip)) return {};
  // A glyph whose font has no program does not fail the page at once. If its outline can be had,
  // there is nothing to draw; otherwise its place and the error are kept for finish(). Inside a
  // layer, or when the glyph also clips, it takes the ordinary way below.
  if (std::holds_alternative<NoProgram>(op.font.program) && !rendering.clip && paints_on_page()) {
    const auto blank = glyph_outline(op.font, op.code, document);
    return blank ? Status{} : undrawn_glyphs_.add(canvas_, to_pixels(op.glyph_matrix), blank.error());
  }

  const Path outline =
      TRY(glyphs_.load_glyph_outline(op.font, op.code, to_pixels(op.glyph_matrix), document, work_));
  // Comes before the test for an empty outline, so that text made only of blank glyphs still
  // leaves a clip for ET to apply. The glyphs of one text object gather in a single clip.
  if (rendering.clip) {
    if (!scope_.text_clip) scope_.text_clip.emplace(work_.pool());
    TRY(scope_.text_clip->add_glyph(outline, canvas_.clip_sampling(), canvas_.box(), work_));
  }
  if (outline.empty()) return {};

  if (const auto color = rendering.fill ? TRY(state_.fill_color.solid()) : std::nullopt) {
    TRY(fill_path(canvas_, outline, FillRule::non_zero, {*color, state_.fill_alpha, antialias_glyphs_}));
  }
  if (const auto color = rendering.stroke ? TRY(state_.stroke_color.solid()) : std::nullopt) {
    // Uses the operation's current matrix, not the glyph's, as the line width does not scale with
    // the font.
    const Path stroke = TRY(stroke_glyph_outline(outline, state_.stroke, to_pixels(op.ctm), work_));
    TRY(fill_path(canvas_, stroke, FillRule::non_zero, {*color, state_.stroke_alpha, antialias_glyphs_}));
  }
  return {};
}

Status RasterDevice::draw_image_op(const DrawImage& op, PdfDocument& document) {
  const std::shared_ptr<const PreparedImage> prepared =
      TRY(images_.load(document, op.source, op.color_spaces));
  if (!prepared) return {};
  ImagePaint paint{prepared->image, prepared->mask ? &*prepared->mask : nullptr};
  if (prepared->image.image_mask) {
    // A stencil has no colours of its own and is painted in the fill colour.
    const std::optional<Rgb> color = TRY(state_.fill_color.solid());
    if (!color) return {};
    paint.stencil_color = to_rgb8(*color);
  }
  const Matrix matrix = to_pixels(concat_matrix(first_row_on_top, op.ctm));
  TRY(draw_image(canvas_, paint, matrix, state_.fill_alpha));
  // Only an image that lets nothing through may hide glyphs that could not be drawn, and only when
  // it goes onto the page itself: a layer may yet be composited with an alpha or a mask.
  const bool is_opaque =
      !prepared->image.image_mask && !prepared->image.has_alpha && !prepared->mask && state_.fill_alpha == 1;
  return is_opaque && paints_on_page() ? undrawn_glyphs_.cover(canvas_, matrix) : Status{};
}

Status RasterDevice::paint_shading_op(const PaintShading& op, PdfDocument& document) {
  const Shading shading = TRY(parse_shading(document, op.shading, op.color_spaces));
  return paint_shading(canvas_, shading, to_pixels(op.ctm), state_.fill_alpha);
}

Status RasterDevice::set_fill_pattern(const SetFillPattern& op, PdfDocument& document) {
  if (op.stroking) return fail("unsupported stroking with a pattern");
  if (!state_.fill_color.is_pattern()) return fail("pattern outside the Pattern colour space");
  const ObjectId id = TRY(required(op.pattern, "unknown pattern"));
  // A new id gets an empty slot, which the next line fills. The pattern is then parsed once for
  // each id, and saved states share it.
  std::shared_ptr<const TilingPattern>& pattern = patterns_[id];
  if (!pattern) pattern = std::make_shared<const TilingPattern>(TRY(parse_tiling_pattern(document, id)));
  state_.fill_pattern = pattern;
  return {};
}

Status RasterDevice::set_graphics_params(const SetGraphicsParams& op) {
  // A parameter that is not given keeps its present value.
  state_.fill_alpha = op.fill_alpha.value_or(state_.fill_alpha);
  state_.stroke_alpha = op.stroke_alpha.value_or(state_.stroke_alpha);
  if (op.blend) canvas_.compositing().blend_mode = *op.blend;
  return {};
}

// Sets aside the drawing state, the compositing and the scope in a frame that end_group() takes
// back. A group without a transparency group only gets a scope and perhaps a box. With one, it
// also gets a layer, into which it paints until its end.
Status RasterDevice::begin_group(const BeginGroup& op, PdfDocument& document) {
  const bool is_soft_mask = op.soft_mask.kind != SoftMaskKind::none;
  if (is_soft_mask && (op.group == nullptr || !op.bbox)) return fail("soft mask without a group or a box");
  const bool isolated = op.group != nullptr && TRY(parse_transparency_group(document, *op.group)).isolated;

  // Taken before the changes below, so that end_group() finds the alpha, soft mask and blend mode
  // that apply to the group as a whole.
  SavedState outer_state = TRY(current_state());
  Scope outer_scope = std::exchange(scope_, {Path(work_.pool()), op.matrix});
  GroupFrame& frame = group_stack_.emplace_back(
      GroupFrame{std::move(outer_state), std::move(outer_scope), op.soft_mask, op.group != nullptr});

  // A soft mask is not clipped by its surroundings, but nor is it ever consulted outside them.
  const PixelBox surroundings = canvas_.visible_box();
  Compositing& compositing = canvas_.compositing();
  if (is_soft_mask) {
    // Must come before the group's box is pushed, so that the box lands on the new bounds. That
    // outer_bounds is set also tells end_group() that this is a soft mask.
    frame.outer_bounds = std::exchange(canvas_.bounds(), GroupBounds(canvas_.vector_antialias()));
    compositing.clip = Clip(canvas_.box());
  }
  if (op.bbox) {
    frame.bbox = transformed_corners(*op.bbox, to_pixels(op.matrix));
    TRY(canvas_.bounds().push(*frame.bbox));
  }
  if (!frame.has_layer) return {};

  // These apply to the group as a whole (ISO 32000-1, 11.6.6).
  compositing.soft_mask.reset();
  compositing.blend_mode = BlendMode::normal;
  // With an outer alpha of 0.5, objects are painted in the layer at 1 and the layer is composited
  // at 0.5. If they kept the 0.5, they would end up at 0.25.
  state_.fill_alpha = 1;
  state_.stroke_alpha = 1;
  // The layer needs no pixels outside the part that was visible before the group began, even for a
  // soft mask.
  return canvas_.open_layer(canvas_.bounds().narrow(surroundings), isolated || is_soft_mask);
}

Status RasterDevice::end_group() {
  // Tested while scope_ is still the group's, since its pending clips would otherwise be dropped
  // unnoticed with it.
  TRY(check_no_open_clip());
  if (group_stack_.empty()) return fail("no group to end");
  GroupFrame frame = std::move(group_stack_.back());
  group_stack_.pop_back();
  // Restored before the layer is used, so that it is composited with the surroundings' clip, blend
  // mode, soft mask and alpha.
  restore_state(std::move(frame.outer_state));
  scope_ = std::move(frame.outer_scope);

  if (frame.outer_bounds) {
    canvas_.bounds() = std::move(*frame.outer_bounds);
    // The box is certain to be there, as begin_group() refuses a soft mask without one. It needs
    // no pop, because the bounds it was pushed on have just been replaced.
    canvas_.make_layer_soft_mask(frame.soft_mask, *frame.bbox);
    return {};
  }
  // Matches the push in begin_group().
  if (frame.bbox) canvas_.bounds().pop();
  return frame.has_layer ? canvas_.composite_layer(state_.fill_alpha) : Status{};
}

}  // namespace vexa::pdf
