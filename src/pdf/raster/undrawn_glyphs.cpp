/*
 * Keeps one pixel box around the undrawable glyphs and the error of the first. An image that hides
 * the whole box clears the error, and whatever error remains at the end is returned, so the check
 * belongs after the last image.
 */
#include "pdf/raster/undrawn_glyphs.h"

namespace vexa::pdf {
namespace {

// In ems. The outline is unknown, so this is generous.
constexpr Rect glyph_reach{-1, -1, 3, 2};

}  // namespace

Status UndrawnGlyphs::add(const RasterCanvas& canvas, const Matrix& em_to_pixels, const Error& reason) {
  const Rect reach = TRY(bounding_box(transformed_corners(glyph_reach, em_to_pixels)));
  const PixelBox box = enclosing_pixels(reach, canvas.visible_box());
  if (box.empty()) return {};
  if (!reason_) {
    reason_ = reason;
    // `cover` resets only the reason, so the next glyph must replace the stale box instead of
    // growing it.
    box_ = box;
  }
  box_ = {std::min(box_.x0, box.x0), std::min(box_.y0, box.y0), std::max(box_.x1, box.x1),
          std::max(box_.y1, box.y1)};
  return {};
}

Status UndrawnGlyphs::cover(RasterCanvas& canvas, const Matrix& unit_square_to_pixels) {
  const Matrix& m = unit_square_to_pixels;
  // Quarter turns pass too, but under a skew the bounding rectangle would be larger than the
  // image.
  const bool is_axis_parallel = (m.b == 0 && m.c == 0) || (m.a == 0 && m.d == 0);
  if (!reason_ || !is_axis_parallel) return {};
  const Rect image = Rect{0, 0, 1, 1}.transformed(m);
  const PixelBox painted = enclosing_pixels(
      {std::round(image.x0), std::round(image.y0), std::round(image.x1), std::round(image.y1)},
      canvas.visible_box());
  // The box's ends are exclusive: for x from 2 to 5 the last pixel is 4.
  if (!painted.contains(box_.x0, box_.y0) || !painted.contains(box_.x1 - 1, box_.y1 - 1)) return {};

  for (int y = box_.y0; y < box_.y1; ++y) {
    const PixelRun run = TRY(canvas.run(box_.x0, box_.x1, y));
    if (!run.is_plain() || std::ranges::min(run.coverage) != 255) return {};
  }
  reason_.reset();
  return {};
}

Status UndrawnGlyphs::check_all_hidden() const {
  if (reason_) return fail(*reason_);
  return {};
}

}  // namespace vexa::pdf
