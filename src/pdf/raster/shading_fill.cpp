/*
 * Paints a shading over the visible box of a canvas, one pixel row at a time. Each covered pixel's
 * centre is mapped back into shading space, turned into a parameter and then a colour, and
 * composited by coverage and alpha. Work is charged per row and again per covered pixel, so a
 * failed charge can leave earlier pixels painted.
 */
#include "pdf/raster/shading_fill.h"

#include "pdf/paint/vectors.h"

namespace vexa::pdf {
namespace {

constexpr std::uint64_t axial_pixel_work = 4;
constexpr std::uint64_t radial_pixel_work = 16;

Status shade_run(const PixelRun& run, const Shading& shading, const Matrix& transform, double alpha,
                 std::uint64_t pixel_work, WorkBudget& work) {
  std::optional<double> previous;
  Rgb8 color{};
  for (std::size_t i = 0; i < run.pixels.size(); ++i) {
    if (run.coverage[i] == 0) continue;
    TRY(work.charge(pixel_work));
    // With run.x 10 and i 2 the centre is at x 12.5. The translation is subtracted first because
    // unmapping a vector takes no account of it.
    const Point centre{run.x + static_cast<int>(i) + 0.5, run.y + 0.5};
    const std::optional<double> parameter =
        TRY(shading_parameter(shading, unmap_vector(transform, centre - Point{transform.e, transform.f})));
    if (!parameter) continue;
    // The function is evaluated only when the parameter changes along the run; the first one
    // always differs from the empty `previous`.
    if (parameter != previous) color = TRY(eval_shading_function(shading, *parameter));
    previous = parameter;
    run.composite(i, make_pixel(color, run.coverage[i]), alpha);
  }
  return {};
}

}  // namespace

Status paint_shading(RasterCanvas& canvas, const Shading& shading, const Matrix& transform, double alpha) {
  const double determinant = transform.determinant();
  if (determinant == 0 || !std::isfinite(determinant)) return fail("shading transform is singular");
  if (shading.color_space.is_invisible()) return {};

  const std::uint64_t pixel_work =
      shading_function_cost(shading) +
      (shading.kind == Shading::Kind::axial ? axial_pixel_work : radial_pixel_work);
  const PixelBox box = canvas.visible_box();
  for (int y = box.y0; y < box.y1; ++y) {
    TRY(canvas.work().charge(box.width()));
    const PixelRun run = TRY(canvas.run(box.x0, box.x1, y));
    TRY(shade_run(run, shading, transform, alpha, pixel_work, canvas.work()));
  }
  return {};
}

}  // namespace vexa::pdf
