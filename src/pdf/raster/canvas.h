// A page's pixels, the layers of its open groups, and all that limits painting on them.
#pragma once

#include <memory>
#include <vector>

#include "pdf/paint/work_budget.h"
#include "pdf/raster/blend.h"
#include "pdf/raster/clip.h"
#include "pdf/raster/group_layer.h"

namespace vexa::pdf {

struct CanvasSettings {
  int width = 0;  // Neither side may exceed max_canvas_side.
  int height = 0;
  bool onto_white = true;  // Else the page has no paper under it.
  bool vector_antialias = true;
  std::uint64_t byte_limit = unlimited;  // For one image's pixels. Layers draw on the working memory.
};

// The part of the graphics state that every kind of painting obeys.
struct Compositing {
  Clip clip;
  std::shared_ptr<const SoftMask> soft_mask;
  BlendMode blend_mode = BlendMode::normal;
};

// Consecutive pixels of one row, ready to be painted. Indexes count from the first of them.
struct PixelRun {
  int x = 0;
  int y = 0;
  std::span<Pixel> pixels;
  std::span<double> shape;                 // Empty outside a group's layer.
  std::span<const std::uint8_t> coverage;  // What the clip and the group bounds leave, from 0 to 255.
  const SoftMask* soft_mask = nullptr;
  BlendMode blend_mode = BlendMode::normal;
  bool onto_white = false;

  // Whether an opaque source simply replaces a pixel that it covers.
  bool is_plain() const { return soft_mask == nullptr && blend_mode == BlendMode::normal; }

  double mask(std::size_t i) const {
    return soft_mask != nullptr ? soft_mask->value(x + static_cast<int>(i), y) : 1;
  }

  void add_shape(std::size_t i, double alpha) const {
    if (!shape.empty()) shape[i] = (1 - shape[i]) * alpha + shape[i];
  }

  // Composites a colour with its alpha, from 0 to 255, times `opacity` and the soft mask.
  void composite(std::size_t i, Pixel source, double opacity) const;
};

class RasterCanvas {
 public:
  // All pixels start transparent.
  RasterCanvas(const CanvasSettings& settings, WorkBudget& work);

  PixelBox box() const { return {0, 0, settings_.width, settings_.height}; }
  bool vector_antialias() const { return settings_.vector_antialias; }
  Sampling clip_sampling() const { return vector_antialias() ? Sampling::clip : Sampling::pixel_centres; }
  std::uint64_t byte_limit() const { return settings_.byte_limit; }
  WorkBudget& work() { return work_; }
  Compositing& compositing() { return compositing_; }
  GroupBounds& bounds() { return bounds_; }

  // No painting can change a pixel outside this box.
  PixelBox visible_box() const;

  // The columns from x0 up to x1 of a row, which must be within visible_box(). Valid until the next call.
  Result<PixelRun> run(int x0, int x1, int y);

  Status apply_clip_path(const Path& path, FillRule rule);

  // Painting goes to a new layer, as large as `area`, until one of the next two calls ends it. The area must
  // be within the visible box of the moment.
  Status open_layer(const PixelBox& area, bool isolated);
  Status composite_layer(double group_alpha);
  void make_layer_soft_mask(const SoftMaskParams& params, const Parallelogram& bbox);

  // The finished page, in rows from top to bottom.
  std::vector<Pixel> take_pixels() &&;

 private:
  // Depth 0 is the page, and depth n is layers_[n - 1]. The run is not clipped.
  Result<PixelRun> layer_run(std::size_t depth, int x0, int x1, int y);
  Status allocate_row(std::size_t depth, int y);

  CanvasSettings settings_;
  WorkBudget& work_;
  std::vector<Pixel> pixels_;
  std::vector<GroupLayer> layers_;
  Compositing compositing_;
  GroupBounds bounds_;
  std::vector<std::uint8_t> coverage_;
};

}  // namespace vexa::pdf
