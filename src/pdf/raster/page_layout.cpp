/*
 * Works out how large a page's picture is and how page coordinates map onto it. Each side starts
 * from its length and resolution, is adjusted by the scaling options, changes places with the
 * other on sideways pages, and is then cut by the crop. The matrix and the recorded resolution
 * come from the adjusted sides, so scaling has to be settled before either is built.
 */
#include "pdf/raster/page_layout.h"

#include "base/arithmetic.h"
#include "base/units.h"
#include "pdf/raster/pixel.h"

namespace vexa::pdf {
namespace {

struct Side {
  double points = 0;
  double resolution = 0;
  std::int64_t wanted_pixels = 0;  // Unless it is positive, the resolution decides.

  void fit_to(std::int64_t pixels) {
    wanted_pixels = pixels;
    resolution = pixels * points_per_inch / points;
  }

  double pixels() const {
    // A wanted count is returned as it is, because recomputing it from the resolution could round
    // to a neighbouring number.
    return wanted_pixels > 0 ? wanted_pixels
                             : std::max(1.0, ceil_past_rounding(points * resolution / points_per_inch));
  }
};

void apply_scale_options(Side& x, Side& y, const PageOutputOptions& options) {
  if (options.scale_to > 0) {
    Side& longer = y.points < x.points ? x : y;
    longer.fit_to(options.scale_to);
    // The shorter side follows at the same resolution: 612 by 792 points scaled to 1000 become 773
    // by 1000 pixels.
    x.resolution = y.resolution = longer.resolution;
    return;
  }
  if (options.scale_to_x > 0) x.fit_to(options.scale_to_x);
  if (options.scale_to_y > 0) y.fit_to(options.scale_to_y);
  // A negative size takes over the other side's resolution, while zero leaves the side as it was.
  if (options.scale_to_x > 0 && options.scale_to_y < 0) y.resolution = x.resolution;
  if (options.scale_to_y > 0 && options.scale_to_x < 0) x.resolution = y.resolution;
}

struct Crop {
  double origin = 0;
  double size = 0;
};

Crop crop_side(double page_pixels, Crop wanted, bool may_precede_page) {
  // Stopping at the page's last pixel leaves every crop at least one pixel. An origin of -10 on a
  // page 100 pixels wide, with no size given, yields 110 pixels, the first 10 of them margin.
  const double origin =
      std::min(std::round(may_precede_page ? wanted.origin : std::max(wanted.origin, 0.0)), page_pixels - 1);
  const double rest = page_pixels - origin;
  return {origin, wanted.size > 0 ? std::min(std::max(std::round(wanted.size), 1.0), rest) : rest};
}

}  // namespace

Result<PageLayout> lay_out_page(const PageAttributes& page, const PageOutputOptions& options) {
  const Rect& box = options.use_cropbox ? page.crop_box : page.media_box;
  Side x{box.width(), options.resolution_x * page.user_unit};
  Side y{box.height(), options.resolution_y * page.user_unit};
  if (page.is_sideways() && options.scale_dimension_before_rotation) std::swap(x.points, y.points);
  apply_scale_options(x, y, options);
  // Here the options were applied to the unrotated page, so points, resolution and wanted pixels
  // change places together.
  if (page.is_sideways() && !options.scale_dimension_before_rotation) std::swap(x, y);

  const bool postscript = options.format == PageFormat::ps || options.format == PageFormat::eps;
  const Crop columns = crop_side(x.pixels(), {options.crop_x, options.crop_width}, !postscript);
  const Crop rows = crop_side(y.pixels(), {options.crop_y, options.crop_height}, !postscript);
  PageLayout layout{.width = saturating_cast<int>(columns.size),
                    .height = saturating_cast<int>(rows.size),
                    .page_to_pixels = page_transform(box, page.rotation, x.resolution / points_per_inch,
                                                     y.resolution / points_per_inch),
                    .resolution = {x.resolution / page.user_unit, y.resolution / page.user_unit}};
  layout.page_to_pixels.e -= columns.origin;
  layout.page_to_pixels.f -= rows.origin;
  if (!layout.page_to_pixels.is_finite() || layout.width < 1 || layout.height < 1)
    return fail("invalid page size");
  if (std::max(layout.width, layout.height) > max_canvas_side ||
      saturating_mul(layout.width, layout.height) > options.output_byte_limit / sizeof(Pixel)) {
    return fail("page exceeds the byte limit");
  }
  // The page begins at minus the crop's origin. Its far edges can be the picture's own, because
  // crop_side ends no crop beyond the page.
  layout.page_pixels = enclosing_pixels({-columns.origin, -rows.origin, columns.size, rows.size},
                                        {0, 0, layout.width, layout.height});
  return layout;
}

}  // namespace vexa::pdf
