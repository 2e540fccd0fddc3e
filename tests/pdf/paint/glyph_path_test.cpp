/*
 * Loads glyph outlines through a cache that the fixture keeps for the length of a test. The work
 * charged shows that an outline is reused, the pool shows how much memory is held, and the errors
 * show which glyphs can fail. The load helper reads the fixture's font on each call, so a test can
 * swap the font between two loads.
 */
#include "pdf/paint/glyph_path.h"

#include "base/arithmetic.h"
#include "support/pdf_builder.h"
#include "support/results.h"

namespace vexa::pdf {
namespace {

using namespace test;

class GlyphPath : public testing::Test {
 protected:
  Result<Path> load(std::uint16_t code, const Matrix& matrix) {
    return cache.load_glyph_outline(*font, code, matrix, document, work);
  }

  TestDocument document = PdfBuilder().open();
  SharedFont font = standard_font_from_name("Helvetica");
  PoolRef pool = std::make_shared<WorkingMemoryPool>(unlimited);
  WorkBudget work{unlimited, pool};
  GlyphPathCache cache;
};

TEST_F(GlyphPath, IsFlattenedOnceForEachSizeAndThenMoved) {
  const Path first = must(load('O', {100, 0, 0, -100, 0, 0}));
  EXPECT_EQ(first.subpath_count(), 2);
  const Rect box = must(bounding_box(first.points()));
  EXPECT_NEAR(box.x1, 73, 2);
  EXPECT_NEAR(box.y0, -71, 2);

  const std::uint64_t before = work.remaining();
  const Path moved = must(load('O', {100, 0, 0, -100, 7, 9}));
  // Both matrices share the same scale and differ in their offset, so the second load costs one
  // unit of work for each point it moves.
  EXPECT_EQ(before - work.remaining(), first.points().size());
  EXPECT_EQ(must(bounding_box(moved.points())), box.transformed(Matrix::translation(7, 9)));
  EXPECT_NEAR(must(bounding_box(must(load('O', {50, 0, 0, -100, 0, 0})).points())).x1, box.x1 / 2, 0.5);
}

TEST_F(GlyphPath, MemoryStaysBoundedOverManySizes) {
  for (int size = 1; size < 20'000; ++size) must(load('l', Matrix::scaling(size, size)));
  EXPECT_LT(pool->charged(), 8 << 20);
}

TEST_F(GlyphPath, OnlyVisibleGlyphsCanFail) {
  const Matrix not_a_number = Matrix::scaling(NAN, 1);
  // A space has no outline to transform, so a scale of NaN still gives an empty path.
  EXPECT_TRUE(must(load(' ', not_a_number)).empty());
  EXPECT_FALSE(load('a', not_a_number));
  font = std::make_shared<PdfFont>(
      PdfFont{.base_name = "Unknown", .program = NoProgram{"the font is not embedded", {' '}}});
  EXPECT_EQ(error_of(load('a', {})), "cannot draw font 'Unknown': the font is not embedded");
}

}  // namespace
}  // namespace vexa::pdf
