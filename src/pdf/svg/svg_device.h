#pragma once

#include "pdf/content/paint_op.h"
#include "pdf/paint/glyph_path.h"
#include "pdf/svg/svg_path.h"
#include "pdf/svg/svg_state.h"

namespace vexa::pdf {

// Writes a page's operations as SVG elements in page space. Text and strokes become filled outlines. Patterns
// and radial shadings fail.
class SvgDevice final : public PaintDevice {
 public:
  // Masks and shadings cover `page_box`. A line of width 0 is as wide as a pixel of the given density, or a
  // point if that is smaller. All else is the same at every density: curves are flattened in page space.
  SvgDevice(SvgOutput& output, const Rect& page_box, double pixels_per_point);

  Status paint(const PaintOp& op, PdfDocument& document) override;

  // Fails when a clipping path still waits for its painting operator, or clipping text for its ET.
  Status check_no_open_clip() const;

  // Whether the page has transparency inside a group that is not isolated, which SVG cannot express.
  bool needs_raster_fallback() const { return raster_fallback_; }

 private:
  struct SavedState {
    SvgState state;
    PoolReservation memory;
  };

  // What the page's content, and that of each group, has to itself.
  struct Scope {
    SvgPath path;
    std::vector<SavedState> saved_states;
    std::optional<FillRule> pending_clip;
    std::optional<std::string> text_clip;
  };

  // What is stroked: a path, or the outline of a glyph.
  enum class Stroked { path, glyph };

  struct SvgGroupFrame {
    SavedState outer_state;
    Scope outer_scope;
    std::optional<std::uint64_t> mask_id;
    std::size_t open_elements = 0;
    bool non_isolated = false;
  };

  Scope new_scope() const { return {{.flattened = Path(output_.work().pool())}}; }
  Matrix to_pixels(const Matrix& to_page) const { return concat_matrix(to_page, page_to_pixels_); }
  Result<SavedState> copy_state();
  bool in_non_isolated_group() const;

  Status run_operator(const Operator& op);
  Status paint_path(const Operator& op);
  Status write_stroke(Stroked kind, const Path& path, const Matrix& ctm, const Rgb& color);
  Status clip_to(std::string_view data, FillRule rule);

  Status draw_glyph(const DrawGlyph& op, PdfDocument& document);
  Status draw_image(const DrawImage& op, PdfDocument& document);
  Status set_graphics_params(const SetGraphicsParams& op);
  Status begin_group(const BeginGroup& op, PdfDocument& document);
  Result<std::uint64_t> begin_mask(const SoftMaskParams& params);
  Status end_group();

  SvgOutput& output_;
  Rect page_box_;
  Matrix page_to_pixels_;
  Matrix pixels_to_page_;
  SvgState state_;
  Scope scope_;
  std::vector<SvgGroupFrame> groups_;
  GlyphPathCache glyphs_;
  bool raster_fallback_ = false;
};

}  // namespace vexa::pdf
