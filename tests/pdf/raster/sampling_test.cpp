// Spans and active edges against the definition: each sample tested on its own against every edge.
#include <random>

#include "pdf/raster/path_fill.h"
#include "support/results.h"

namespace vexa::pdf {
namespace {

using test::must;

constexpr int side = 24;

// Follows a ray from the sample to the left and sums the signed edges it meets. With edges_count,
// a sample exactly on a crossed edge is inside at once. Without it that edge counts as met, so a
// shape owns the samples on its left side but not those on its right, where the two sides cancel
// out.
bool is_inside(const Path& path, FillRule rule, Point sample, bool edges_count) {
  int winding = 0;
  for (std::size_t i = 0; i < path.subpath_count(); ++i) {
    const Subpath points = path.subpath(i);
    for (std::size_t k = 0; k < points.size(); ++k) {
      const Point p = points[k];
      const Point q = points[(k + 1) % points.size()];
      // An edge is crossed if exactly one of its ends has a y up to that of the sample. This skips
      // level edges, which would divide by zero below, and counts a corner once where the outline
      // passes through it.
      if ((p.y <= sample.y) == (q.y <= sample.y)) continue;
      const double x = (q.x - p.x) * ((sample.y - p.y) / (q.y - p.y)) + p.x;
      if (x == sample.x && edges_count) return true;
      if (x <= sample.x) winding += p.y < q.y ? 1 : -1;
    }
  }
  // The sum can be negative, and -3 % 2 is -1, so the remainder is compared with 0 and not with 1.
  return rule == FillRule::even_odd ? winding % 2 != 0 : winding != 0;
}

template <typename Test>
int count_samples_where(int x, int y, Test test) {
  int count = 0;
  // Four rows of four samples, at odd eighths of the pixel. Sample 6 is in column 2 and row 1, at
  // (0.625, 0.375).
  for (int i = 0; i < 16; ++i) count += test(Point{x + (i % 4 + 0.5) / 4, y + (i / 4 + 0.5) / 4});
  return count;
}

// Corners fall on eighths of a pixel, so that many edges pass exactly through samples, and reach off the
// canvas.
Path random_path(std::mt19937& random) {
  // From -4 to 27.875. The calls below stand in braces, which evaluate from left to right, so a
  // seed gives the same path with every compiler.
  const auto position = [&] { return static_cast<int>(random() % (8 * (side + 8))) / 8.0 - 4; };
  Path path;
  for (auto shapes = 1 + random() % 3; shapes > 0; --shapes) {
    if (random() % 2 == 0) {
      must(path.add_subpath(Rect{position(), position(), position(), position()}.corners()));
      continue;
    }
    must(path.move_to({position(), position()}));
    for (auto corners = random() % 9; corners > 0; --corners) must(path.line_to({position(), position()}));
  }
  return path;
}

TEST(Sampling, FillsCoverTheSamplesInsideOrOnTheirEdges) {
  std::mt19937 random(1);
  for (int round = 0; round < 200; ++round) {
    const Path path = random_path(random);
    const FillRule rule = round % 2 == 0 ? FillRule::non_zero : FillRule::even_odd;
    const bool antialias = round % 5 != 0;
    WorkBudget work(unlimited);
    RasterCanvas canvas({.width = side, .height = side, .onto_white = false}, work);
    must(fill_path(canvas, path, rule, {.antialias = antialias}));
    const auto pixels = std::move(canvas).take_pixels();
    for (int i = 0; i < side * side; ++i) {
      const int count =
          count_samples_where(i % side, i / side, [&](Point p) { return is_inside(path, rule, p, true); });
      // Rounds to the nearest value: 8 samples give (2040 + 8) / 16 = 128. Without antialiasing,
      // half of the samples fill the whole pixel.
      ASSERT_EQ(pixels[i].alpha, antialias    ? (count * 255 + 8) / 16
                                 : count >= 8 ? 255
                                              : 0)
          << round << ' ' << i;
    }
  }
}

TEST(Sampling, ClipsIntersectAndGlyphsUniteSampleBySample) {
  std::mt19937 random(2);
  for (int round = 0; round < 300; ++round) {
    const std::array paths{random_path(random), random_path(random), random_path(random),
                           random_path(random)};
    const Sampling sampling = round % 4 == 0 ? Sampling::pixel_centres : Sampling::clip;
    const bool with_text = round % 3 == 0;
    const PixelBox box{0, 0, side, side};
    WorkBudget work(unlimited);
    Clip clip = must(Clip(box).intersected(paths[0], FillRule::non_zero, sampling, work));
    clip = must(clip.intersected(paths[1], FillRule::even_odd, sampling, work));
    if (with_text) {
      TextClip text({});
      must(text.add_glyph(paths[2], sampling, box, work));
      must(text.add_glyph(paths[3], sampling, box, work));
      clip = must(std::move(text).applied_to(clip, work));
    }

    const auto is_left = [&](Point p) {
      // All sixteen samples of a pixel move to its centre and agree, so the expected coverage is 0
      // or 255.
      if (sampling == Sampling::pixel_centres) p = {std::floor(p.x) + 0.5, std::floor(p.y) + 0.5};
      const auto in = [&](int index, FillRule rule = FillRule::non_zero) {
        return is_inside(paths[index], rule, p, false);
      };
      return in(0) && in(1, FillRule::even_odd) && (!with_text || in(2) || in(3));
    };
    for (int i = 0; i < side * side; ++i) {
      const int x = i % side;
      const int y = i / side;
      std::array<std::uint8_t, side> coverage{};
      // The run starts at half of x, so that the pixel is also checked in the middle of a run:
      // column 9 is read from a run that starts at column 4.
      clip.cover_run(x / 2, y, std::span(coverage).subspan(x / 2));
      ASSERT_EQ(coverage[x], (count_samples_where(x, y, is_left) * 255 + 8) / 16) << round << ' ' << i;
      ASSERT_TRUE(coverage[x] == 0 || clip.box().contains(x, y));
    }
  }
}

TEST(Sampling, GroupBoundsAdmitWhatTheyTouch) {
  const auto row_within = [](const Parallelogram& corners, bool antialias) {
    GroupBounds bounds(antialias);
    must(bounds.push(corners));
    std::vector<std::uint8_t> coverage(5, 255);
    bounds.restrict_run(0, 2, coverage);
    return coverage;
  };
  using testing::ElementsAre;
  EXPECT_THAT(row_within(Rect{0, 0, 1, 9}.corners(), true), ElementsAre(255, 32, 0, 0, 0));
  EXPECT_THAT(row_within(Rect{0.5, 0, 2.5, 9}.corners(), false), ElementsAre(255, 255, 255, 0, 0));
  // Row 2 reaches from y = 2 to 3, so a box that ends at y = 2 leaves nothing of it, while the box
  // above that ends at x = 1 still leaves a little of pixel 1.
  EXPECT_THAT(row_within(Rect{0, 0, 9, 2}.corners(), true), ElementsAre(0, 0, 0, 0, 0));
  // The diagonal x = y leaves pixel 2 thirteen samples and pixel 3 one.
  const Parallelogram slanted{{{-9, 0}, {0, 0}, {8, 8}, {-1, 8}}};
  EXPECT_THAT(row_within(slanted, true), ElementsAre(255, 255, 187, 4, 0));
}

TEST(Sampling, CoordinatesThatAreNotFiniteFail) {
  // The last value is finite, but its distance from -1e308 is 2.7e308, more than a double holds.
  // Checking the corners alone would let it through.
  for (const double bad : {std::nan(""), HUGE_VAL, 1.7e308}) {
    Path path;
    must(path.add_subpath(std::array{Point{-1e308, 0}, Point{bad, 5}, Point{3, 9}}));
    WorkBudget work(unlimited);
    RasterCanvas canvas({.width = side, .height = side}, work);
    EXPECT_EQ(test::error_of(fill_path(canvas, path, FillRule::non_zero, {})), "coordinate is not finite");
    EXPECT_EQ(test::error_of(canvas.apply_clip_path(path, FillRule::non_zero)), "coordinate is not finite");
  }
}

}  // namespace
}  // namespace vexa::pdf
