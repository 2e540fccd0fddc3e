/*
 * Paints an image by one of two routes. One that is neither turned nor mirrored sideways is scaled
 * row by row straight to its place; any other is first scaled whole into memory and then looked up
 * through the inverse matrix. Both stretch the image to whole pixels, work only within the visible
 * box, and hand each row to one function that applies coverage and opacity. Rows painted before a
 * failure stay on the canvas.
 */
#include "pdf/raster/image_drawing.h"

#include <limits>

#include "base/large_buffer.h"

namespace vexa::pdf {
namespace {

constexpr std::string_view image_too_large = "image is drawn too large";

// An edge that overshoots a pixel boundary by less than this does so by rounding, ours or the PDF writer's.
constexpr double edge_tolerance = 0.01;

// The whole positions from `begin` up to `end`.
struct Extent {
  double begin = 0;
  double end = 0;

  double size() const { return end - begin; }
};

// The pixels, one at least, between two edges.
Extent pixels_between(double p, double q) {
  // Edges at 2.995 and 5.004 give pixels 3 up to 5, where plain rounding outwards would give 2 up
  // to 6.
  const double begin = std::floor(std::min(p, q) + edge_tolerance);
  // The lower limit of one pixel keeps a hairline image from vanishing.
  return {begin, std::max(std::ceil(std::max(p, q) - edge_tolerance), begin + 1)};
}

Rect snapped(const Rect& rect) {
  const Extent columns = pixels_between(rect.x0, rect.x1);
  const Extent rows = pixels_between(rect.y0, rect.y1);
  return {columns.begin, rows.begin, columns.end, rows.end};
}

Result<int> scaled_size(double size) {
  // Written as a negation so that a size that is not a number fails as well.
  if (!(size >= 1 && size <= std::numeric_limits<int>::max())) return fail(image_too_large);
  return saturating_cast<int>(size);
}

bool all_covered(std::span<const std::uint8_t> coverage) {
  // The AND of all the bytes stays 255 only if each of them is 255.
  std::uint8_t in_all = 255;
  for (const std::uint8_t value : coverage) in_all &= value;
  return in_all == 255;
}

void paint_run(const PixelRun& run, std::span<const Pixel> source, double alpha) {
  // The shortcut is decided block by block, so a clipped edge slows down its own block and not the
  // whole row.
  constexpr std::size_t block_size = 128;
  const bool replaces = run.is_plain() && alpha == 1;
  for (std::size_t start = 0; start < source.size(); start += block_size) {
    const std::size_t count = std::min(block_size, source.size() - start);
    const std::span<const Pixel> block = source.subspan(start, count);
    if (replaces && all_covered(run.coverage.subspan(start, count)) && all_opaque(block)) {
      std::ranges::copy(block, &run.pixels[start]);
      // An opaque source brings the shape to 1 whatever it was, just as add_shape would with an
      // alpha of 1.
      if (!run.shape.empty()) std::fill_n(&run.shape[start], count, 1.0);
      continue;
    }
    for (std::size_t i = start; i < start + count; ++i) {
      Pixel pixel = source[i];
      pixel.alpha = div255(run.coverage[i] * pixel.alpha);
      // Coverage is already part of the pixel's alpha, while the opacity is passed on separately.
      // A pixel left with no alpha is skipped.
      if (pixel.alpha != 0) run.composite(i, pixel, alpha);
    }
  }
}

// The image's rows are horizontal and run from left to right; they are scaled straight onto the canvas.
Status draw_upright(RasterCanvas& canvas, const ImagePaint& paint, const Matrix& matrix, const Rect& box,
                    double alpha) {
  const int width = TRY(scaled_size(box.width()));
  const int height = TRY(scaled_size(box.height()));
  const PixelBox visible = enclosing_pixels(box, canvas.visible_box());
  if (visible.empty()) return {};
  TRY(canvas.work().charge(visible.width() * visible.height()));

  const auto column_at = [&](int x) { return saturating_cast<int>(x - box.x0); };
  // With a negative d the image's first row is at the bottom. For a box that ends at 10, canvas
  // row 9 takes image row 0.
  const auto row_at = [&](int y) { return saturating_cast<int>(matrix.d < 0 ? box.y1 - 1 - y : y - box.y0); };
  // The scaler's window comes from the whole canvas, not the visible box, so it does not change
  // with the clip.
  const PixelBox on_canvas = enclosing_pixels(box, canvas.box());
  const int top = row_at(on_canvas.y0);
  const int bottom = row_at(on_canvas.y1 - 1);
  // In a flipped image the canvas's top row has the greater image row, so the two are put in order
  // here.
  const PixelBox window{column_at(on_canvas.x0), std::min(top, bottom), column_at(on_canvas.x1),
                        std::max(top, bottom) + 1};
  ImageScaler scaler = TRY(ImageScaler::create(paint, {width, height, window}, canvas.work()));
  for (int y = visible.y0; y < visible.y1; ++y) {
    const auto source =
        TRY(scaler.row(column_at(visible.x0), column_at(visible.x1), row_at(y), canvas.work()));
    paint_run(TRY(canvas.run(visible.x0, visible.x1, y)), source, alpha);
  }
  return {};
}

// An image scaled to about the size that it has on the canvas, but not yet turned.
struct ScaledImage {
  int width = 0;
  int height = 0;
  std::vector<Pixel> pixels;
  PoolReservation memory;
};

// The width and the height to scale to before turning.
Point turned_size(const Matrix& m, const Rect& box, bool stencil) {
  if (box.width() > 1 && box.height() > 1 && !stencil) {
    // A first side that is more vertical than horizontal swaps the box's sides. With a = 0 and b =
    // 80 in a box of 30 by 80, the image is scaled to 80 by 30.
    return std::abs(m.a) >= std::abs(m.b) ? Point{box.width(), box.height()}
                                          : Point{box.height(), box.width()};
  }
  const auto reach = [&](double x, double y) {
    // A slanting side is given as many pixels as the longer of its horizontal and vertical
    // extents.
    return std::max(pixels_between(m.e, m.e + x).size(), pixels_between(m.f, m.f + y).size());
  };
  Point size{reach(m.a, m.b), reach(m.c, m.d)};
  // `sheared` is where a line along the other side would be at the same height or column. Its
  // distance from `side` is thus the parallelogram's thickness along that axis, which can exceed
  // the reach of the side itself.
  const auto widen = [&](double side, double sheared) {
    if (std::signbit(side) == (side < sheared))
      size.y = std::max(size.y, pixels_between(side, sheared).size());
  };
  // Stencils aside, this point is reached only when the box is a single pixel wide or high. The
  // tests on b and a also keep the divisions away from zero.
  if (!stencil && std::abs(m.b) >= 1) widen(m.c, m.a * m.d / m.b);
  if (!stencil && std::abs(m.a) >= 1) widen(m.d, m.b * m.c / m.a);
  return size;
}

Result<ScaledImage> scale_whole_image(RasterCanvas& canvas, const ImagePaint& paint, Point size) {
  WorkBudget& work = canvas.work();
  const int width = TRY(scaled_size(size.x));
  const int height = TRY(scaled_size(size.y));
  const std::uint64_t count = saturating_mul(width, height);
  // Dividing the limit avoids the overflow that multiplying the count could cause.
  if (count > canvas.byte_limit() / sizeof(Pixel)) return fail(image_too_large);
  TRY(work.charge(count));

  ScaledImage scaled{width, height};
  // The memory is reserved from the pool before the vector takes it, so an exhausted pool stops
  // the work first.
  scaled.memory = TRY(PoolReservation::acquire(work.pool(), count * sizeof(Pixel)));
  reserve_large(scaled.pixels, count);
  ImageScaler scaler = TRY(ImageScaler::create(paint, {width, height, {0, 0, width, height}}, work));
  for (int y = 0; y < height; ++y) {
    TRY(work.pace(width));
    const std::span<const Pixel> row = TRY(scaler.row(0, width, y, work));
    scaled.pixels.insert(scaled.pixels.end(), row.begin(), row.end());
  }
  return scaled;
}

// The columns that the parallelogram has at the middle of a row, or else at its corner nearest to that.
Extent columns_in_row(const Parallelogram& corners, const Rect& exact_box, int y) {
  // If the outline ends at 3.2, row 3 is measured there and not at 3.5, where no edge would be
  // found.
  const double level = std::clamp(y + 0.5, exact_box.y0, exact_box.y1);
  double left = exact_box.x1;
  double right = exact_box.x0;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const Point p = corners[i];
    const Point q = corners[(i + 1) % corners.size()];
    // An almost level edge would divide by nearly nothing, so both its ends are taken instead.
    const bool flat = std::abs(q.y - p.y) <= 1e-6;
    if (level < std::min(p.y, q.y) - (flat ? 1e-6 : 0) || level > std::max(p.y, q.y) + (flat ? 1e-6 : 0))
      continue;
    const double x = flat ? p.x : p.x + (level - p.y) * ((q.x - p.x) / (q.y - p.y));
    left = std::min({left, x, flat ? q.x : x});
    right = std::max({right, x, flat ? q.x : x});
  }
  return pixels_between(left, right);
}

// Each pixel inside the image's outline takes the nearest pixel of the scaled image.
Status draw_turned(RasterCanvas& canvas, const ImagePaint& paint, const Matrix& matrix, const Rect& exact_box,
                   double alpha) {
  const Rect box = snapped(exact_box);
  const PixelBox visible = enclosing_pixels(box, canvas.visible_box());
  if (visible.empty()) return {};
  const ScaledImage scaled =
      TRY(scale_whole_image(canvas, paint, turned_size(matrix, box, paint.image.image_mask)));
  // Maps one pixel of the scaled image to the canvas. It has no translation, so the matrix's
  // origin is subtracted before the inverse is applied.
  const Matrix step{matrix.a / scaled.width, matrix.b / scaled.width, matrix.c / scaled.height,
                    matrix.d / scaled.height};
  if (std::abs(step.determinant()) < 1e-6) return {};
  const Matrix inverse = TRY(required(step.inverse(), image_too_large));

  const Parallelogram corners = transformed_corners({0, 0, 1, 1}, matrix);
  // Reused for each row, and large enough because every row is cut to the visible box.
  std::vector<Pixel> source(visible.width());
  for (int y = visible.y0; y < visible.y1; ++y) {
    // A box one pixel high takes its full width, whatever its outline covers at the middle of the
    // row.
    const Extent columns = box.height() == 1 ? Extent{box.x0, box.x1} : columns_in_row(corners, exact_box, y);
    const PixelBox row = enclosing_pixels({columns.begin, 1.0 * y, columns.end, y + 1.0}, visible);
    TRY(canvas.work().charge(row.width()));
    if (row.empty()) continue;
    for (int x = row.x0; x < row.x1; ++x) {
      const Point at = inverse.apply({x + 0.5 - matrix.e, y + 0.5 - matrix.f});
      // Stretching to whole pixels can put a pixel's centre just outside the image; clamping gives
      // it the nearest column at the rim.
      const std::size_t column = std::clamp(saturating_cast<int>(at.x), 0, scaled.width - 1);
      const std::size_t line = std::clamp(saturating_cast<int>(at.y), 0, scaled.height - 1);
      source[x - row.x0] = scaled.pixels[line * scaled.width + column];
    }
    paint_run(TRY(canvas.run(row.x0, row.x1, y)), std::span(source).first(row.width()), alpha);
  }
  return {};
}

}  // namespace

Status draw_image(RasterCanvas& canvas, const ImagePaint& paint, const Matrix& matrix, double alpha) {
  if (std::abs(matrix.determinant()) <= 1e-8) return {};
  const Rect box = TRY(bounding_box(transformed_corners({0, 0, 1, 1}, matrix)));
  // The sign of d does not matter here, since the upright route can flip rows. It gets the snapped
  // box, while the turned route needs the exact one to follow the slanting edges.
  if (matrix.a > 0 && matrix.b == 0 && matrix.c == 0)
    return draw_upright(canvas, paint, matrix, snapped(box), alpha);
  return draw_turned(canvas, paint, matrix, box, alpha);
}

}  // namespace vexa::pdf
