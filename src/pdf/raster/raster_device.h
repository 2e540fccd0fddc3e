#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "pdf/content/paint_op.h"
#include "pdf/paint/glyph_path.h"
#include "pdf/paint/paint_color.h"
#include "pdf/paint/stroke_params.h"
#include "pdf/paint/tiling_pattern.h"
#include "pdf/raster/canvas.h"
#include "pdf/raster/image_store.h"
#include "pdf/raster/undrawn_glyphs.h"

namespace vexa::pdf {

// Carries out a page's operations on a canvas. After a failure, both are only fit to be destroyed.
class RasterDevice final : public PaintDevice {
 public:
  // `page_to_pixels` maps the page's default user space to the canvas.
  RasterDevice(RasterCanvas& canvas, const Matrix& page_to_pixels, bool antialias_glyphs);

  Status paint(const PaintOp& op, PdfDocument& document) override;

  // Fails when the operations so far do not make a whole page.
  Status finish() const;

 private:
  // With the canvas's Compositing, this is what q saves.
  struct DrawingState {
    StrokeParams stroke;
    PaintColor fill_color;
    PaintColor stroke_color;
    std::shared_ptr<const TilingPattern> fill_pattern;
    double fill_alpha = 1;
    double stroke_alpha = 1;
  };

  struct SavedState {
    DrawingState drawing;
    Compositing compositing;
    PoolReservation dash_memory;
  };

  // What the page's content, and that of each group, has to itself.
  struct Scope {
    Path path;  // In pixels.
    Matrix pattern_matrix;
    std::vector<SavedState> saved_states;
    std::optional<FillRule> pending_clip;
    std::optional<TextClip> text_clip;
  };

  struct GroupFrame {
    SavedState outer_state;
    Scope outer_scope;
    SoftMaskParams soft_mask;
    bool has_layer = false;
    std::optional<Parallelogram> bbox;
    std::optional<GroupBounds> outer_bounds;  // Set aside while a soft mask's group is open.
  };

  // Fails when a clipping path still waits for its painting operator, or clipping text for its ET.
  Status check_no_open_clip() const;
  bool paints_on_page() const;

  Status run_operator(const Operator& op);
  Status paint_path(const Operator& op);
  Status fill_current_path(FillRule rule);
  Status stroke_current_path(const Matrix& ctm);
  Status end_text();
  Status save();
  void restore();
  Result<SavedState> current_state();
  void restore_state(SavedState state);

  Status draw_glyph(const DrawGlyph& op, PdfDocument& document);
  Status draw_image_op(const DrawImage& op, PdfDocument& document);
  Status paint_shading_op(const PaintShading& op, PdfDocument& document);
  Status set_fill_pattern(const SetFillPattern& op, PdfDocument& document);
  Status set_graphics_params(const SetGraphicsParams& op);
  Status begin_group(const BeginGroup& op, PdfDocument& document);
  Status end_group();

  Matrix to_pixels(const Matrix& to_page) const { return concat_matrix(to_page, page_to_pixels_); }

  RasterCanvas& canvas_;
  WorkBudget& work_;
  Matrix page_to_pixels_;
  bool antialias_glyphs_;

  DrawingState state_;
  Scope scope_;
  std::vector<GroupFrame> group_stack_;

  UndrawnGlyphs undrawn_glyphs_;
  GlyphPathCache glyphs_;
  ImageStore images_;
  std::map<ObjectId, std::shared_ptr<const TilingPattern>> patterns_;
};

}  // namespace vexa::pdf
