/*
 * Fills a path with a tiling pattern by making the path a clip and painting the cells that may
 * show through it, row by row. The part of the path's bounding box that lies on the page is taken
 * back through the inverse of the pattern's transform, and there the cell's box and steps give a
 * range of tiles for each axis. The work for the whole grid is charged before the first tile is
 * painted, so that a fill over budget fails early.
 */
#include "pdf/raster/pattern_fill.h"

#include "pdf/raster/path_fill.h"

namespace vexa::pdf {
namespace {

constexpr std::uint64_t work_per_tile = 256;
constexpr std::uint64_t work_per_quad = 64;

// The tiles from `begin` up to `end` along one axis.
struct TileRange {
  std::int64_t begin = 0;
  std::int64_t end = 0;

  std::uint64_t size() const { return end - begin; }
};

// A tile is needed when it is moved by more than `least` and by less than `most`.
Result<TileRange> tile_range(double least, double most, double step) {
  constexpr double max_index = 1e9;
  const double a = least / step;
  const double b = most / step;
  // Put as a negation so that a NaN or an infinity, as from a step of zero, fails too.
  if (!(std::abs(a) <= max_index && std::abs(b) <= max_index)) return fail("too many pattern tiles");
  // Rounds outwards: -7 to 25 in steps of 10 gives -0.7 and 2.5, so tiles -1 to 2. A negative step
  // swaps the two bounds, hence min and max.
  return TileRange{saturating_cast<std::int64_t>(std::floor(std::min(a, b))),
                   saturating_cast<std::int64_t>(std::ceil(std::max(a, b)))};
}

std::uint64_t tile_work(const TilingPattern& pattern) {
  std::uint64_t work = work_per_tile;
  for (const TilingPattern::Item& item : pattern.items) work += 1 + work_per_quad * item.quads.size();
  return work;
}

Status paint_tile(RasterCanvas& canvas, const TilingPattern& pattern, const Matrix& transform, double alpha) {
  TRY(canvas.work().pace(work_per_tile));
  TRY(canvas.bounds().push(transformed_corners(pattern.bbox, transform)));
  Path path(canvas.work().pool());
  for (const TilingPattern::Item& item : pattern.items) {
    TRY(canvas.work().pace(1));
    path.clear();
    // Each quad is a copy, as the pattern's own corners must stay in pattern space for the next
    // tile.
    for (TilingPattern::Quad quad : item.quads) {
      for (Point& corner : quad) corner = transform.apply(corner);
      TRY(path.add_subpath(quad));
    }
    TRY(fill_path(canvas, path, item.rule, {item.color, alpha, canvas.vector_antialias()}));
  }
  canvas.bounds().pop();
  return {};
}

}  // namespace

Status fill_path_with_pattern(RasterCanvas& canvas, const Path& path, FillRule rule,
                              const TilingPattern& pattern, const Matrix& base, double alpha) {
  const Matrix transform = concat_matrix(pattern.matrix, base);
  const Matrix inverse = TRY(required(transform.inverse(), "pattern transform is singular"));
  if (path.empty()) return {};
  const Rect page = Rect{0, 0, 1.0 * canvas.box().x1, 1.0 * canvas.box().y1};
  const Rect on_page = intersect(TRY(bounding_box(path.points())), page);
  if (on_page.width() <= 0 || on_page.height() <= 0) return {};

  const Rect area = on_page.transformed(inverse);
  const Rect& cell = pattern.bbox;
  // A tile moved by t spans cell.x0 + t to cell.x1 + t, and so meets the area only if t is between
  // these two bounds.
  const TileRange columns = TRY(tile_range(area.x0 - cell.x1, area.x1 - cell.x0, pattern.x_step));
  const TileRange rows = TRY(tile_range(area.y0 - cell.y1, area.y1 - cell.y0, pattern.y_step));
  TRY(canvas.work().pace(pattern.items.size()));
  TRY(canvas.work().charge(saturating_mul(columns.size(), rows.size(), tile_work(pattern))));
  // Without columns the charge above was zero however many rows there are, so the loop over rows
  // must not start.
  if (columns.size() == 0) return {};

  const Clip outer_clip = canvas.compositing().clip;
  TRY(canvas.apply_clip_path(path, rule));
  for (std::int64_t row = rows.begin; row < rows.end; ++row) {
    for (std::int64_t column = columns.begin; column < columns.end; ++column) {
      // The move comes before the transform, because the steps are measured in pattern space.
      const Matrix move = Matrix::translation(column * pattern.x_step, row * pattern.y_step);
      TRY(paint_tile(canvas, pattern, concat_matrix(move, transform), alpha));
    }
  }
  canvas.compositing().clip = outer_clip;
  return {};
}

}  // namespace vexa::pdf
