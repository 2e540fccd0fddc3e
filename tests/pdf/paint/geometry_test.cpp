/*
 * Checks the geometry behind painting: flattening cubic curves into points, turning strokes into
 * polygons, and parsing and evaluating shadings. Curves and strokes draw on a WorkBudget, so tests
 * set it exactly to count work, or leave it unlimited to show that another limit applies. The same
 * paths go through the ordinary stroker and the glyph stroker, which must keep the same rules.
 * Shading tests build a dictionary from text, parse it, and look at the colour or at whether it
 * was accepted.
 */
#include "pdf/paint/glyph_stroker.h"
#include "pdf/paint/shading.h"
#include "pdf/paint/stroke_geometry.h"
#include "pdf/paint/stroker.h"
#include "support/pdf_builder.h"
#include "support/results.h"

namespace vexa::pdf {
namespace {

using test::must;
using testing::ElementsAre;

Path path_of(const Polyline& points) {
  Path path;
  must(path.add_subpath(points));
  return path;
}

TEST(Flattening, EachPieceCostsAUnitAndGivesAPoint) {
  Path path = path_of({{0, 0}});
  WorkBudget work(1);
  // The straight curve is flat at once: it costs the one unit and adds its midpoint, (0 + 3 * 10 +
  // 3 * 20 + 30) / 8 = 15, then its end. The next call finds no unit left and must add no points.
  EXPECT_OK(flatten_cubic(path, {10, 0}, {20, 0}, {30, 0}, work));
  EXPECT_FALSE(flatten_cubic(path, {40, 0}, {50, 0}, {60, 0}, work));
  EXPECT_EQ(Polyline(path.points().begin(), path.points().end()), (Polyline{{0, 0}, {15, 0}, {30, 0}}));
}

TEST(Flattening, APointCurveGivesThePointTwice) {
  Path path = path_of({{7, 7}});
  WorkBudget work(1);
  EXPECT_OK(flatten_cubic(path, {7, 7}, {7, 7}, {7, 7}, work));
  EXPECT_EQ(Polyline(path.points().begin(), path.points().end()), (Polyline{{7, 7}, {7, 7}, {7, 7}}));
}

// Every piece down to depth 16 is split, and the 2^17 pieces below are paid for but add nothing.
TEST(Flattening, DropsPiecesBelowTheDepthLimit) {
  // Depths 0 to 17 hold 1 + 2 + ... + 2^17 = 2^18 - 1 pieces, each costing a unit. One unit less
  // must therefore fail, and both runs end with nothing remaining.
  constexpr std::uint64_t examined = (1U << 18U) - 1;
  for (const std::uint64_t units : {examined, examined - 1}) {
    Path path = path_of({{0, 0}});
    WorkBudget work(units);
    const Status flattened = flatten_cubic(path, {1e15, 1e15}, {-1e15, 1e15}, {1, 0}, work);
    EXPECT_EQ(flattened.has_value(), units == examined);
    EXPECT_EQ(work.remaining(), 0U);
    if (flattened) {
      // Although the pieces are dropped, the curve's end point is still added, so the path stays
      // connected to what follows.
      EXPECT_EQ(Polyline(path.points().begin(), path.points().end()), (Polyline{{0, 0}, {1, 0}}));
    }
  }
}

TEST(Flattening, StaysCloseToTheCurve) {
  Path path = path_of({{1000, 0}});
  WorkBudget work(unlimited);
  // These control points approximate a quarter circle of radius 1000 about the origin, so the
  // middle of each chord should lie about 1000 away. Chords cut inside the arc, and the tolerance
  // bounds how far.
  must(flatten_cubic(path, {1000, 552.28}, {552.28, 1000}, {0, 1000}, work));
  const auto points = path.points();
  EXPECT_LT(points.size(), 100U);
  for (std::size_t i = 1; i < points.size(); ++i) {
    EXPECT_GT(points[i].y, points[i - 1].y);
    EXPECT_NEAR(length((points[i - 1] + points[i]) * 0.5), 1000, 0.6);
  }
}

// Overlapping polygons that ran opposite ways would cancel under the non-zero rule.
TEST(Stroking, AllPolygonsRunTheSameWayRound) {
  // The repeated point gives a segment of zero length, which has no direction of its own.
  const Path zigzag = path_of({{0, 0}, {50, 5}, {20, 40}, {20, 40}, {70, 60}, {90, 10}});
  // The determinants are 2 and -2, so the second transform mirrors the plane and would reverse
  // polygons that were not corrected for it.
  for (const Matrix& transform : {Matrix{2, 1, 0, 1}, Matrix{2, 1, 0, -1}}) {
    for (int style = 0; style < 18; ++style) {
      // The 18 styles cover each pair of cap and join, first solid and then dashed: style 13 has
      // cap 1, join 1 and dashes. The dash array includes a dash of length zero.
      StrokeParams stroke{.line_width = 6, .cap = LineCap(style % 3), .join = LineJoin(style / 3 % 3)};
      if (style >= 9) stroke.dash_array = {17, 5, 0, 5};
      WorkBudget work(unlimited);
      for (const Path& outline : std::array{must(stroke_path(stroke, zigzag, transform, work)),
                                            must(stroke_glyph_outline(zigzag, stroke, transform, work))}) {
        ASSERT_GT(outline.subpath_count(), 6U);
        for (std::size_t i = 0; i < outline.subpath_count(); ++i) {
          // A positive product means that both signed areas have the same sign and neither is
          // zero. Which way round they run is left open.
          EXPECT_GT(shoelace_sum(outline.subpath(i)) * shoelace_sum(outline.subpath(0)), 0)
              << style << ' ' << i;
        }
      }
    }
  }
}

TEST(Stroking, OneStrokeHasItsOwnLimit) {
  WorkBudget work(unlimited);
  const Path line = path_of({{0, 0}, {400'000, 0}});
  // A lone entry serves as both dash and gap, so 4 gives 400000 / 8 = 50000 dashes, which is
  // accepted, while 2 gives 100000, which is not.
  EXPECT_OK(stroke_path({.dash_array = {4}}, line, {}, work));
  EXPECT_FALSE(stroke_path({.dash_array = {2}}, line, {}, work));
  EXPECT_FALSE(stroke_glyph_outline(line, {.dash_array = {0.5}}, {}, work));
  // More than half the work is left, so the refusals came from the limit on a single stroke and
  // not from the budget.
  EXPECT_GT(work.remaining(), unlimited / 2);
}

TEST(Stroking, ASingularTransformPaintsNothing) {
  WorkBudget work(unlimited);
  const Path line = path_of({{0, 0}, {9, 0}});
  // Scaling y by 0 flattens the plane onto a line and has no inverse. The result must be an empty
  // path, not a failure.
  EXPECT_TRUE(must(stroke_path({}, line, Matrix::scaling(1, 0), work)).empty());
  EXPECT_TRUE(must(stroke_glyph_outline(line, {}, Matrix::scaling(1, 0), work)).empty());
}

TEST(Shading, ColoursComeFromOneFunctionOrOneForEachComponent) {
  const auto color = [](std::string_view space, std::string_view function) {
    auto document = test::PdfBuilder().open();
    const PdfObject value = test::parse_value(
        fmt::format("<< /ShadingType 2 /Coords [0 0 1 0] /ColorSpace {} /Function {} >>", space, function));
    return must(eval_shading_function(must(parse_shading(document, value, nullptr)), 0.5));
  };
  const auto ramp = [](std::string_view from, std::string_view to) {
    return fmt::format("<< /FunctionType 2 /Domain [0 1] /N 1 /C0 [{}] /C1 [{}] >>", from, to);
  };
  // Halfway, the inks are 0.1, 0.3, 0.9 and 0.25, and each channel is 1 - ink - black: 0.65 gives
  // 166, 0.45 gives 115, and the negative third is clamped to 0. Clamping 1.8 to 1 before
  // interpolating would leave the third channel above 0.
  EXPECT_THAT(color("/DeviceCMYK", ramp("0 0 0 0", "0.2 0.6 1.8 0.5")), ElementsAre(166, 115, 0));
  // The middle function reaches 5 at 0.5 and is clamped to 255.
  EXPECT_THAT(color("/DeviceRGB", "[" + ramp("0", "1") + ramp("1", "9") + ramp("0", "0.4") + "]"),
              ElementsAre(128, 255, 51));
  // The shading function yields the tint 0.5, which the colour space's own function then turns
  // into 0.5, 0.5, 1.
  EXPECT_THAT(color("[/Separation /Ink /DeviceRGB " + ramp("1 1 1", "0 0 1") + "]", ramp("0", "1")),
              ElementsAre(128, 128, 255));
}

TEST(Shading, ParsesOnlyWhatItCanPaint) {
  // The tested entries follow the defaults, so a second /ColorSpace or /Function replaces the
  // valid one.
  const auto parsed = [](std::string_view entries) {
    auto document = test::PdfBuilder().open();
    return parse_shading(
        document,
        test::parse_value(fmt::format(
            "<< /ColorSpace /DeviceGray /Function << /FunctionType 2 /Domain [0 1] /N 1 >> {} >>", entries)),
        nullptr);
  };
  EXPECT_TRUE(parsed("/ShadingType 3 /Coords [0 0 0 5 0 0]"));
  // Degenerate but ordered values are accepted: a domain of one point, an empty box, and the type
  // written as a real number.
  EXPECT_TRUE(
      parsed("/ShadingType 2.0 /Coords [0 0 1 0] /Domain [0.5 0.5] /BBox [0 0 0 0] /Extend [true false]"));
  // The last case fails because its function gives one output where /DeviceRGB needs three; the
  // same function suits the default /DeviceGray.
  for (const char* refused : {
           "/ShadingType 1 /Coords [0 0 1 0]",
           "/ShadingType 2 /Coords [0 0 1 0] /ColorSpace /Pattern",
           "/ShadingType 2 /Coords [0 0 1]",
           "/ShadingType 3 /Coords [0 0 -1 5 0 1]",
           "/ShadingType 3 /Coords [0 0 1 1e300 0 1]",
           "/ShadingType 2 /Coords [0 0 1 0] /Domain [1 0]",
           "/ShadingType 2 /Coords [0 0 1 0] /Extend [true]",
           "/ShadingType 2 /Coords [0 0 1 0] /Extend [1 0]",
           "/ShadingType 2 /Coords [0 0 1 0] /BBox [5 0 0 5]",
           "/ShadingType 2 /Coords [0 0 1 0] /Function [<< /FunctionType 2 /Domain [0 1] /N 1 >> 1]",
           "/ShadingType 2 /Coords [0 0 1 0] /ColorSpace /DeviceRGB",
       }) {
    EXPECT_FALSE(parsed(refused)) << refused;
  }
}

}  // namespace
}  // namespace vexa::pdf
