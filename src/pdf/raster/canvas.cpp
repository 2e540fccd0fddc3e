/*
 * Holds the page's pixels and a stack of open group layers, and hands out stretches of rows to
 * paint on. run returns a stretch of the topmost layer, or of the page if none is open, with the
 * coverage left by the clip and the bounds. A layer begins with empty rows, which get their memory
 * when first painted. It ends either in composite_layer, which merges it into its parent, or in
 * make_layer_soft_mask, which turns it into a mask. take_pixels gives up the page itself, without
 * any layers still open.
 */
#include "pdf/raster/canvas.h"

#include "base/large_buffer.h"
#include "pdf/paint/color_bytes.h"

namespace vexa::pdf {
namespace {

constexpr std::uint64_t work_per_bounds_row = 16;

void composite_group_row(const GroupLayer::Row& row, bool isolated, double group_alpha,
                         const PixelRun& parent) {
  for (std::size_t i = 0; i < row.pixels.size(); ++i) {
    const double shape = row.shape[i];
    // Nothing in the group touched this pixel; in a group that is not isolated it holds only a
    // copy of the backdrop.
    if (shape == 0) continue;
    Pixel& pixel = parent.pixels[i];
    const double alpha = shape * (parent.mask(i) * group_alpha);
    parent.add_shape(i, alpha);
    // A fully opaque result replaces the parent's pixel, so neither flattening nor blending is
    // needed.
    if (alpha == 1 && row.pixels[i].alpha == 255 && parent.blend_mode == BlendMode::normal) {
      pixel = row.pixels[i];
      continue;
    }
    if (parent.onto_white) pixel = flattened_onto_white(pixel);
    blend_composite_pixel(parent.blend_mode, pixel, group_color(row.pixels[i], shape, isolated, pixel),
                          alpha);
  }
}

}  // namespace

void PixelRun::composite(std::size_t i, Pixel source, double opacity) const {
  // The alpha is rounded first, so that the shape records the same value that is composited.
  source.alpha = round_to_byte(source.alpha * opacity * mask(i));
  add_shape(i, source.alpha / 255.0);
  composite_packed_color(blend_mode, pixels[i], source);
}

RasterCanvas::RasterCanvas(const CanvasSettings& settings, WorkBudget& work)
    : settings_(settings),
      work_(work),
      pixels_(large_vector<Pixel>(box().width() * box().height())),
      compositing_{Clip(box())},
      bounds_(settings.vector_antialias),
      coverage_(box().width()) {}

PixelBox RasterCanvas::visible_box() const {
  return bounds_.narrow(intersect(layers_.empty() ? box() : layers_.back().area, compositing_.clip.box()));
}

// The stretch must lie inside the current layer, or the page, since its offsets are not checked.
// The coverage points into one buffer shared by all runs, so it holds only until the next call.
Result<PixelRun> RasterCanvas::run(int x0, int x1, int y) {
  PixelRun run = TRY(layer_run(layers_.size(), x0, x1, y));
  const std::span<std::uint8_t> coverage = std::span(coverage_).first(run.pixels.size());
  compositing_.clip.cover_run(x0, y, coverage);
  if (bounds_.size() != 0) {
    TRY(work_.charge(work_per_bounds_row * bounds_.size()));
    // The bounds narrow what the clip has just written, so they must come second.
    bounds_.restrict_run(x0, y, coverage);
  }
  run.coverage = coverage;
  TRY(work_.pace(coverage.size()));
  return run;
}

// Depth 0 is the page and depth n is layers_[n - 1]. The soft mask and blend mode are those in
// force now. A run on the page has no shape.
Result<PixelRun> RasterCanvas::layer_run(std::size_t depth, int x0, int x1, int y) {
  const std::size_t count = x1 - x0;
  PixelRun run{
      .x = x0, .y = y, .soft_mask = compositing_.soft_mask.get(), .blend_mode = compositing_.blend_mode};
  if (depth == 0) {
    run.pixels = std::span(pixels_).subspan(y * box().width() + x0, count);
    run.onto_white = settings_.onto_white;
    return run;
  }
  GroupLayer& layer = layers_[depth - 1];
  GroupLayer::Row& row = layer.rows[y - layer.area.y0];
  // Must come before the spans are taken, as allocation resizes the vectors they point into.
  if (row.pixels.empty()) TRY(allocate_row(depth, y));
  run.pixels = std::span(row.pixels).subspan(x0 - layer.area.x0, count);
  run.shape = std::span(row.shape).subspan(x0 - layer.area.x0, count);
  return run;
}

// Nothing paints on a layer's parent while the layer is open, so its backdrop can be copied this late.
Status RasterCanvas::allocate_row(std::size_t depth, int y) {
  GroupLayer& layer = layers_[depth - 1];
  const std::size_t width = layer.area.width();
  TRY(layer.memory.grow_by(width * (sizeof(Pixel) + sizeof(double))));
  TRY(work_.charge(2 * width));
  GroupLayer::Row& row = layer.rows[y - layer.area.y0];
  row.pixels.resize(width);
  row.shape.resize(width);
  // The shape stays 0 either way, so copied backdrop does not count as painted.
  if (layer.isolated) return {};

  // This may allocate the parent's row in turn, and so on down to an isolated layer, a row already
  // there or the page. The layer's area must lie within its parent's.
  const PixelRun backdrop = TRY(layer_run(depth - 1, layer.area.x0, layer.area.x1, y));
  std::ranges::copy(backdrop.pixels, row.pixels.begin());
  // Only the copy is flattened; the page keeps its own alpha.
  if (backdrop.onto_white) flatten_onto_white(row.pixels);
  return {};
}

Status RasterCanvas::apply_clip_path(const Path& path, FillRule rule) {
  compositing_.clip = TRY(compositing_.clip.intersected(path, rule, clip_sampling(), work_));
  return {};
}

// Pays only for the row records here. The layer is pushed last, so a failure leaves the stack
// unchanged.
Status RasterCanvas::open_layer(const PixelBox& area, bool isolated) {
  GroupLayer layer{.area = area, .isolated = isolated, .memory = PoolReservation(work_.pool())};
  TRY(layer.memory.grow_by(area.height() * sizeof(GroupLayer::Row)));
  TRY(work_.charge(area.height()));
  layer.rows.resize(area.height());
  layers_.push_back(std::move(layer));
  return {};
}

// Needs an open layer. It is popped first, so that the stack's size is the depth of the parent,
// and it is gone even if a later step fails. The clip is not applied here, but the current soft
// mask and blend mode are, so they must be the ones meant for the group as a whole.
Status RasterCanvas::composite_layer(double group_alpha) {
  const GroupLayer layer = std::move(layers_.back());
  layers_.pop_back();
  for (int y = layer.area.y0; y < layer.area.y1; ++y) {
    const GroupLayer::Row& row = layer.rows[y - layer.area.y0];
    // No run ever reached this row, so it has nothing to add.
    if (row.pixels.empty()) continue;
    TRY(work_.charge(row.pixels.size()));
    const PixelRun parent = TRY(layer_run(layers_.size(), layer.area.x0, layer.area.x1, y));
    composite_group_row(row, layer.isolated, group_alpha, parent);
  }
  return {};
}

// The open layer's pixels move into the mask and are not painted on the parent. Runs hold a plain
// pointer to the mask, valid only while something still owns it.
void RasterCanvas::make_layer_soft_mask(const SoftMaskParams& params, const Parallelogram& bbox) {
  compositing_.soft_mask = std::make_shared<const SoftMask>(std::move(layers_.back()), params, bbox);
  layers_.pop_back();
}

std::vector<Pixel> RasterCanvas::take_pixels() && {
  const std::size_t width = box().width();
  for (std::size_t start = 0; settings_.onto_white && start < pixels_.size(); start += width) {
    flatten_onto_white(std::span(pixels_).subspan(start, width));
  }
  return std::move(pixels_);
}

}  // namespace vexa::pdf
