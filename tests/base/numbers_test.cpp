/*
 * Checks number conversion, parsing and printing, and affine matrices, at the values where a
 * simple implementation goes wrong: limits of a type, neighbours of a half, overlong digits and
 * singular matrices. The tests share no state.
 */
#include <cmath>

#include "base/arithmetic.h"
#include "base/geometry.h"
#include "base/number_text.h"
#include "support/results.h"

namespace vexa {
namespace {

TEST(SaturatingCast, ClampsAndTurnsNanIntoZero) {
  EXPECT_EQ(saturating_cast<int>(NAN), 0);
  EXPECT_EQ(saturating_cast<int>(-2.9), -2);
  EXPECT_EQ(saturating_cast<int>(-1e300), INT32_MIN);
  // 2^63 is one more than INT64_MAX, which no double can hold exactly, so a bound check against
  // the rounded limit must not let it through.
  EXPECT_EQ(saturating_cast<std::int64_t>(0x1p63), INT64_MAX);
  EXPECT_EQ(saturating_cast<std::uint64_t>(-0.5), 0U);
  EXPECT_EQ(saturating_cast<std::uint8_t>(-1), 0);
  EXPECT_EQ(saturating_cast<int>(unlimited), INT32_MAX);
}

TEST(RoundToByte, RoundsOnlyTrueHalvesUp) {
  // Adding 0.5 to this neighbour of 0.5 gives exactly 1.0 in double arithmetic, so rounding by
  // adding and truncating would return 1.
  EXPECT_EQ(round_to_byte(std::nextafter(0.5, 0.0)), 0);
  EXPECT_EQ(round_to_byte(0.5), 1);
  EXPECT_EQ(round_to_byte(std::nextafter(1.5, 0.0)), 1);
  EXPECT_EQ(round_to_byte(254.5), 255);
  EXPECT_EQ(round_to_byte(-0.7), 0);
  EXPECT_EQ(round_to_byte(1e9), 255);
  EXPECT_EQ(round_to_byte(NAN), 0);
}

TEST(NumberText, ParsesWholeTextsOnly) {
  EXPECT_EQ(parse_f64("+.5"), 0.5);
  EXPECT_EQ(parse_f64("5."), 5);
  EXPECT_EQ(parse_f64("-Infinity"), -INFINITY);
  EXPECT_EQ(parse_f64("1e999"), INFINITY);
  // The exponent itself does not fit in 64 bits, yet the text is well formed and must give zero.
  EXPECT_EQ(parse_f64("1e-99999999999999999999"), 0);
  EXPECT_EQ(parse_f64(std::string(400, '9')), INFINITY);
  EXPECT_EQ(parse_f64("0." + std::string(400, '0') + "1"), 0);
  for (const char* text : {"", "+", ".", "--1", "+-1", "1e", " 1", "1.2.3", "0x10", "nan(1)"}) {
    EXPECT_FALSE(parse_f64(text)) << text;
  }
  EXPECT_EQ(parse_decimal_i32("-2147483648"), INT32_MIN);
  for (const char* text : {"", "+", "+-1", "2147483648", "1.0"})
    EXPECT_FALSE(parse_decimal_i32(text)) << text;
  EXPECT_FALSE(parse_integer<std::uint64_t>("-0"));
}

TEST(NumberText, WritesShortestDigitsWithoutExponent) {
  EXPECT_EQ(number_text(100.0), "100");
  EXPECT_EQ(number_text(-12.25), "-12.25");
  EXPECT_EQ(number_text(1.5e-7), "0.00000015");
  // The double nearest to 1e23 lies slightly below it, so printing its exact value would not give
  // a one and zeros.
  EXPECT_EQ(number_text(1e23), "1" + std::string(23, '0'));
  EXPECT_EQ(number_text(0.1F), "0.1");
  EXPECT_EQ(format_real(2.0 / 3), "0.666667");
  EXPECT_EQ(format_real(-1e-9), "0");
  // One sign and 309 digits.
  EXPECT_EQ(format_real(-1.7e308).size(), 310U);
}

TEST(Matrix, ConcatenatesInOrderAndInverts) {
  // The translation applies first: (1, 1) moves to (2, 3), then x = -4 * 3 = -12 and y = 2 * 2 =
  // 4.
  const Matrix matrix = concat_matrix(Matrix::translation(1, 2), {0, 2, -4, 0, 0, 0});
  EXPECT_EQ(matrix.apply({1, 1}), (Point{-12, 4}));
  EXPECT_EQ(matrix.inverse()->apply({-12, 4}), (Point{1, 1}));
  EXPECT_EQ((Rect{0, 0, 1, 1}.transformed(matrix)), (Rect{-12, 2, -8, 4}));
  EXPECT_FALSE(Matrix::scaling(1, 0).inverse());
}

}  // namespace
}  // namespace vexa
