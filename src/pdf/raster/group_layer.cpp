/*
 * Separates a group's own colour from the backdrop it started on, and reads a finished layer as a
 * soft mask. The mask takes over the layer's pixels and computes each value on demand, from alpha
 * or from luminosity over the mask's backdrop.
 */
#include "pdf/raster/group_layer.h"

#include "pdf/paint/vectors.h"
#include "pdf/raster/blend.h"

namespace vexa::pdf {

Rgb group_color(Pixel pixel, double shape, bool isolated, Pixel backdrop) {
  if (isolated) return color_of(pixel);
  const auto own = [&](std::uint8_t value, std::uint8_t below) {
    // Undoes the compositing. Over an opaque 200, a group with shape 0.5 that left 150 has 100
    // showing through, so its own value is (150 - 100) / 0.5 = 100.
    const double showing_through = (backdrop.alpha * below / 255.0) * (1 - shape);
    return std::clamp(((pixel.alpha * value / 255.0 - showing_through) / shape) / 255, 0.0, 1.0);
  };
  return {own(pixel.red, backdrop.red), own(pixel.green, backdrop.green), own(pixel.blue, backdrop.blue)};
}

SoftMask::SoftMask(GroupLayer layer, const SoftMaskParams& params, const Parallelogram& bbox)
    : layer_(std::move(layer)), params_(params), bbox_(bbox) {
  std::uint64_t released = 0;
  // Masks never read the shape, so its memory is freed and the reservation reduced by the same
  // amount.
  for (GroupLayer::Row& row : layer_.rows) released += std::exchange(row.shape, {}).size() * sizeof(double);
  layer_.memory.shrink_to(layer_.memory.bytes() - released);
}

double SoftMask::value(int x, int y) const {
  Pixel pixel;
  if (layer_.area.contains(x, y)) {
    const std::vector<Pixel>& row = layer_.rows[y - layer_.area.y0].pixels;
    // A row that was never painted has no storage and must not be indexed.
    if (!row.empty()) pixel = row[x - layer_.area.x0];
  }
  const double alpha = pixel.alpha / 255.0;
  if (params_.kind == SoftMaskKind::alpha) {
    return in_bbox({x + 0.5, y + 0.5}) ? alpha : luminosity(params_.backdrop);
  }
  Rgb color = color_of(pixel);
  for (std::size_t c = 0; c < color.size(); ++c)
    color[c] = (1 - alpha) * params_.backdrop[c] + color[c] * alpha;
  return std::clamp(luminosity(color), 0.0, 1.0);
}

bool SoftMask::in_bbox(Point point) const {
  const Point u = bbox_[1] - bbox_[0];
  const Point v = bbox_[3] - bbox_[0];
  const Point offset = point - bbox_[0];
  const double area = cross(u, v);
  if (area == 0) return false;
  // Solves for the position along the two sides, each from 0 up to but not including 1.
  const double s = cross(offset, v) / area;
  const double t = cross(u, offset) / area;
  return s >= 0 && s < 1 && t >= 0 && t < 1;
}

}  // namespace vexa::pdf
