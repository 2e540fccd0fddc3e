/*
 * Checks PDF functions of type 2, which raise the input to a power, and type 3, which stitch other
 * functions together. Each test parses a dictionary through the helper parse and then evaluates it
 * or reads the error. Special attention goes to the points where two pieces meet: there a nudge
 * says from which side the input is approached. The last tests set the limits on what is refused
 * and on how many dictionaries one function may use.
 */
#include "pdf/color/function.h"

#include "support/pdf_builder.h"
#include "support/results.h"

namespace vexa::pdf {
namespace {

using test::must;
using testing::ElementsAre;

// The entries go into object 5 after a default /Domain, and a /Domain among them takes its place.
// Object 6 returns its input, object 7 runs from 10 to 20, and object 8 joins the two at 0. The
// document ends with this call, so the parsed function must work without it.
Result<PdfFunction> parse(std::string_view entries, std::size_t outputs = 1) {
  auto document = test::PdfBuilder()
                      .object(5, fmt::format("<< /Domain [0 1] {} >>", entries))
                      .object(6, "<< /FunctionType 2 /Domain [0 1] /N 1 >>")
                      .object(7, "<< /FunctionType 2 /Domain [0 1] /N 1 /C0 [10] /C1 [20] >>")
                      .object(8,
                              "<< /FunctionType 3 /Domain [-1 1] /Functions [6 0 R 7 0 R] /Bounds [0] "
                              "/Encode [0 1 0 1] >>")
                      .open();
  return PdfFunction::parse(document, ObjectId{5, 0}, outputs);
}

TEST(Function, ExponentialClampsItsInputAndItsOutputs) {
  const PdfFunction function =
      must(parse("/FunctionType 2.0 /N 2 /C0 [0 1 2] /C1 [1 0 10] /Range [0 1 0 1 0 5]", 3));
  // The power is 0.25, so the third output is 2 + 0.25 * 8 = 4. The result has room for four
  // values, and the unused one is 0.
  EXPECT_THAT(must(function.evaluate(0.5)), ElementsAre(0.25, 0.75, 4, 0));
  // The input 7 is clamped to 1, and the third output, 10, is then cut to 5 by /Range.
  EXPECT_THAT(must(function.evaluate(7)), ElementsAre(1, 0, 5, 0));
  // 9 to the power of 9999 overflows, which is an error and not an infinite colour.
  EXPECT_FALSE(must(parse("/FunctionType 2 /N 9999 /Domain [0 9]")).evaluate(9));
}

TEST(Function, StitchingTakesThePieceOnTheRightUnlessNudged) {
  const PdfFunction function =
      must(parse("/FunctionType 3 /Functions [6 0 R 7 0 R] /Bounds [0.5] /Encode [0 1 1 0]"));
  EXPECT_EQ(must(function.evaluate(0.25))[0], 0.5);
  // The bound belongs to the piece on the right, whose reversed encoding turns 0.5 into 1 and so
  // gives 20. Nudged down, the left piece answers with nearly 1.
  EXPECT_EQ(must(function.evaluate(0.5))[0], 20);
  EXPECT_NEAR(must(function.evaluate(0.5, Nudge::down))[0], 1, 1e-9);
  EXPECT_EQ(must(function.evaluate(1))[0], 10);
  EXPECT_EQ(function.evaluation_cost(), 9U);
  // The list is neither sorted nor free of repeats, so a caller cannot rely on either.
  EXPECT_THAT(must(function.stitch_bounds()), ElementsAre(0, 1, 0.5, 0, 0.5, 1, 0.5));
}

// Values at the ends of domains and pieces, worked out by hand. Object 8 steps from about 1 to 10 at 0.
TEST(Function, EvaluatesTheEdgesOfItsDomainAndPieces) {
  constexpr double smallest = std::numeric_limits<double>::denorm_min();
  // Inputs outside the domain are clamped first, so -1 as the power with a domain from 0.25 gives
  // 1 / 0.25 = 4 for an input of 0. The power 0 gives 1 even at 0. With the encoding [1 0], an
  // input of 1 reaches object 8 at 0 and gives 10; nudged up, it arrives there from below and
  // gives 1.
  const struct {
    std::string entries;
    double input;
    Nudge nudge;
    double expected;
  } cases[] = {
      {"/FunctionType 2 /N 0.5", 0.25, Nudge::none, 0.5},
      {"/FunctionType 2 /N 0.5", -3, Nudge::none, 0},
      {"/FunctionType 2 /N 0", 0, Nudge::none, 1},
      {"/FunctionType 2 /N -1 /Domain [0.25 4]", 0, Nudge::none, 4},
      {"/FunctionType 2 /N -1 /Domain [0.25 4]", 9, Nudge::none, 0.25},
      {"/FunctionType 2 /N 3 /C0 [2] /C1 [-2]", 0.5, Nudge::none, 1.5},
      {"/FunctionType 2 /N 1", 0, Nudge::down, 0},
      {"/FunctionType 3 /Functions [7 0 R] /Bounds [] /Encode [0 1] /Range [0 15]", 0.25, Nudge::none, 12.5},
      {"/FunctionType 3 /Functions [7 0 R] /Bounds [] /Encode [0 1] /Range [0 15]", 1, Nudge::none, 15},
      // A falling encode turns the nudge round; a constant one drops it.
      {"/FunctionType 3 /Functions [8 0 R] /Bounds [] /Encode [1 0]", 1, Nudge::none, 10},
      {"/FunctionType 3 /Functions [8 0 R] /Bounds [] /Encode [1 0]", 1, Nudge::up, 1},
      {"/FunctionType 3 /Functions [8 0 R] /Bounds [] /Encode [0 0]", 0.5, Nudge::down, 10},
      {"/FunctionType 3 /Functions [8 0 R] /Bounds [] /Encode [0 1]", 0, Nudge::down, 1},
  };
  for (const auto& [entries, input, nudge, expected] : cases) {
    EXPECT_NEAR(must(must(parse(entries)).evaluate(input, nudge))[0], expected, 1e-12)
        << entries << " at " << input;
  }
  // Compared exactly, since the nudge moves 0 only to the next double, far less than the tolerance
  // above.
  EXPECT_EQ(must(must(parse("/FunctionType 2 /N 1")).evaluate(0, Nudge::up))[0], smallest);
  // NaN lies in no piece, so evaluation has to fail.
  EXPECT_FALSE(must(parse("/FunctionType 3 /Functions [6 0 R] /Bounds [] /Encode [0 1]")).evaluate(NAN));
}

TEST(Function, RefusesWhatItCannotEvaluate) {
  std::string many;
  // Together with the stitching function itself these make 1025 dictionaries, one over the limit.
  // The entry has no /Bounds or /Encode, so the count must be checked before those.
  for (int i = 0; i < 1024; ++i) many += "6 0 R ";
  // A domain must not be empty, and one that includes 0 rules out a negative power. A bound must
  // lie inside the domain, not on its end. Object 5 listed as its own piece is caught by the limit
  // on nesting.
  const std::pair<std::string, std::string> cases[] = {
      {"/FunctionType 0", "unsupported function type 0"},
      {"/FunctionType 2 /N 1 /Domain [1 1]", "/Domain"},
      {"/FunctionType 2 /N 1 /Domain [-1 1]", "/N"},
      {"/FunctionType 2 /N -1", "/N"},
      {"/FunctionType 2 /N 1 /C0 [0 0]", "/C0"},
      {"/FunctionType 2 /N 1 /Range [1 0]", "/Range"},
      {"/FunctionType 3 /Functions [] /Bounds [] /Encode []", "/Functions"},
      {"/FunctionType 3 /Functions [6 0 R 7 0 R] /Bounds [1] /Encode [0 1 0 1]", "/Bounds"},
      {"/FunctionType 3 /Functions [5 0 R] /Bounds [] /Encode [0 1]", "nested too deeply"},
      {"/FunctionType 3 /Functions [" + many + "]", "too many functions"},
  };
  for (const auto& [entries, reason] : cases)
    EXPECT_THAT(test::error_of(parse(entries)), testing::HasSubstr(reason));
  // The function yields one output where three are asked for.
  EXPECT_FALSE(parse("/FunctionType 2 /N 1", 3));
}

// A shading's 1024 function dictionaries may all be spent: the stitching one and 1023 pieces.
TEST(Function, SpendsTheWholeAllowance) {
  std::string pieces;
  std::string bounds;
  std::string encode;
  for (int i = 0; i < 1023; ++i) {
    pieces += "6 0 R ";
    encode += "0 1 ";
    // The first piece starts at the domain's own start, so 1023 pieces need only 1022 bounds.
    if (i > 0) bounds += fmt::format("{} ", i / 1023.0);
  }
  const PdfFunction function = must(parse(
      fmt::format("/FunctionType 3 /Functions [{}] /Bounds [{}] /Encode [{}]", pieces, bounds, encode)));
  // The cost is 17, against 9 for the two pieces above, so it grows far more slowly than the
  // number of pieces.
  EXPECT_EQ(function.evaluation_cost(), 4 + 4 + 9U);
}

}  // namespace
}  // namespace vexa::pdf
