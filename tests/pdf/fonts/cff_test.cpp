/*
 * Checks the CFF parser and the Type 2 charstring interpreter on tiny fonts assembled byte by
 * byte. CffBuilder lays out a font from glyph programs and optional tables, and run parses it and
 * draws glyph 0, so an expected error may come from either stage. The last test goes through a
 * whole PDF font instead, to see which glyph a character code reaches.
 */
#include "font_fixture.h"
#include "pdf/fonts/type2_charstring.h"

namespace vexa::pdf {
namespace {

using namespace test;
using testing::HasSubstr;

// A one-byte operand is its value plus 139, so zero + n stands for n, from -107 to 107. Subroutine
// numbers are biased by 107 in a short list, which makes -107 the first one.
constexpr std::uint8_t zero = 139;
constexpr std::uint8_t first_subroutine = zero - 107;

Bytes index_of(const std::vector<Bytes>& items) {
  Bytes index;
  append_be<std::uint16_t>(index, items.size());
  if (items.empty()) return index;
  Bytes data;
  append(index, Bytes{2, 0, 1});
  for (const Bytes& item : items) {
    append(data, item);
    // Offsets count from the byte before the data, hence the 1 added. Two one-byte items give the
    // offsets 1, 2 and 3.
    append_be<std::uint16_t>(index, data.size() + 1);
  }
  append(index, data);
  return index;
}

struct CffBuilder {
  std::vector<Bytes> glyphs = {{14}};
  std::vector<Bytes> global_subrs;
  Bytes top_entries;
  Bytes charset;   // The predefined one when empty.
  Bytes encoding;  // Likewise.

  // The one custom string is "own", SID 391.
  Bytes bytes() const {
    // The tables start at a fixed place so that the top DICT can name their offsets before the
    // size of what precedes them is known. Everything before them has to fit in these 5000 bytes,
    // or the resize below cuts it off.
    constexpr std::size_t tables_start = 5000;
    Bytes top = top_entries;
    Bytes tables;
    for (const auto& [key, table] : {std::pair{15, charset}, {16, encoding}, {17, index_of(glyphs)}}) {
      // An empty charset or encoding is left out of the DICT. A font without glyphs still gets its
      // entry, because an empty index is two bytes long.
      if (table.empty()) continue;
      top.push_back(28);
      append_be<std::uint16_t>(top, tables_start + tables.size());
      top.push_back(key);
      append(tables, table);
    }
    Bytes font = {1, 0, 4, 2};
    for (const auto& items : {{to_bytes("Test")}, {top}, {to_bytes("own")}, global_subrs})
      append(font, index_of(items));
    font.resize(tables_start);
    append(font, tables);
    return font;
  }
};

Result<Outline> run(const CffBuilder& builder) {
  PdfBudget budget;
  const Bytes data = builder.bytes();
  return cff_glyph_outline(TRY(parse_cff_font(data, budget)), 0, budget);
}

Bytes zeros_then(std::size_t count, const Bytes& rest) {
  Bytes bytes(count, zero);
  append(bytes, rest);
  return bytes;
}

TEST(Charstring, DropsTheWidthAndAppliesTheFontMatrix) {
  // 2.5 0 0 -2.25 1 0 FontMatrix
  const Bytes matrix = {30, 0x2A, 0x5F, zero, zero, 30, 0xE2, 0xA2, 0x5F, zero + 1, zero, 12, 7};
  // The move takes two operands, so the extra one in front is the width. The point (2, 4) becomes
  // 2.5 * 2 + 1 = 6 and -2.25 * 4 = -9.
  const Outline outline =
      must(run({.glyphs = {{247, 20, zero + 2, zero + 4, 21, 14}}, .top_entries = matrix}));
  EXPECT_EQ(outline, (Outline{{OutlineElement::Kind::move_to, {Point{6, -9}}}}));
  EXPECT_EQ(must(run({.glyphs = {{zero, 14}}})), Outline());

  // 1e308 0 0 1e308 0 0 FontMatrix: a point a hundred units out is beyond any double.
  const Bytes huge = {30, 0x1B, 0x30, 0x8F, zero, zero, 30, 0x1B, 0x30, 0x8F, zero, zero, 12, 7};
  EXPECT_THAT(error_of(run({.glyphs = {{zero + 100, zero, 21, 14}}, .top_entries = huge})),
              HasSubstr("not finite"));
}

TEST(Charstring, TheOldDotsectionDoesNothing) {
  // dotsection, 7 0 0 rmoveto with the width, dotsection, 5 0 rlineto, endchar; in em, by the 0.001 matrix.
  const Outline outline =
      must(run({.glyphs = {{12, 0, zero + 7, zero, zero, 21, 12, 0, zero + 5, zero, 5, 14}}}));
  EXPECT_EQ(outline, (Outline{{OutlineElement::Kind::move_to, {Point{0, 0}}},
                              {OutlineElement::Kind::line_to, {Point{0.005, 0}}}}));
}

TEST(Charstring, RefusesWhatItCannotDraw) {
  // A stem takes two operands and the stack holds 48, so four full stacks declare 96 stems. The
  // last pair is the 97th, one too many.
  Bytes too_many_stems = zeros_then(48, {1});
  for (int i = 0; i < 3; ++i) append(too_many_stems, zeros_then(48, {3}));
  append(too_many_stems, zeros_then(2, {3, 14}));
  // Most cases break one rule on operand counts or order. In the one with 18 zeros, the operands
  // are nine implied stems, so the mask takes two bytes; it swallows both 14s and leaves no
  // endchar.
  const std::pair<Bytes, std::string> cases[] = {
      {zeros_then(4, {14}), "accented"},
      {zeros_then(2, {5, 14}), "before it moves"},
      {zeros_then(49, {14}), "stack overflow"},
      {zeros_then(2, {21}), "truncated"},
      {zeros_then(2, {21, zero, zero, zero, 21, 14}), "wrong arguments"},
      {zeros_then(2, {21, zero, zero, zero, 8, 14}), "wrong arguments"},
      {zeros_then(18, {19, 14, 14}), "truncated"},
      {zeros_then(2, {12, 10, 14}), "unsupported"},
      {too_many_stems, "too many stem"},
      {{11}, "outside a subroutine"},
      {{29}, "wrong arguments"},
      {{first_subroutine, 10}, "missing charstring subroutine"},
  };
  for (const auto& [glyph, reason] : cases)
    EXPECT_THAT(error_of(run({.glyphs = {glyph}})), HasSubstr(reason));
}

TEST(Charstring, SubroutinesNestTenDeepAndNoFurther) {
  const auto chain = [](int length) {
    // The glyph calls the first subroutine and each one calls the next, so the number of
    // subroutines is the depth reached.
    CffBuilder builder{.glyphs = {{first_subroutine, 29}}};
    for (int i = 1; i < length; ++i) builder.global_subrs.push_back({std::uint8_t(first_subroutine + i), 29});
    builder.global_subrs.push_back({14});
    return builder;
  };
  EXPECT_OK(run(chain(10)));
  EXPECT_THAT(error_of(run(chain(11))), HasSubstr("too deeply"));
  const Bytes calls_first = {first_subroutine, 29, 11};
  EXPECT_THAT(error_of(run({.glyphs = {calls_first}, .global_subrs = {calls_first}})),
              HasSubstr("too deeply"));

  // From 1240 subroutines on, the first is number -1131.
  EXPECT_OK(run({.glyphs = {{254, 255, 29}}, .global_subrs = std::vector<Bytes>(1240, {14})}));
}

TEST(CffFont, RefusesMalformedAndUnsupportedFonts) {
  const std::vector<Bytes> two = {{14}, {14}};
  // The tables for two glyphs are wrong by one step: a range covers two entries where only one
  // glyph follows .notdef, or a name is number 392 when the last custom string is 391.
  const std::pair<CffBuilder, std::string> cases[] = {
      {{.top_entries = {zero, zero, zero, 12, 30}}, "CID-keyed"},
      {{.top_entries = {zero + 1, 12, 6}}, "charstring type"},
      {{.top_entries = zeros_then(49, {0})}, "DICT"},
      {{.top_entries = {30, 0x1D, 0xFF, 0}}, "DICT"},
      {{.top_entries = {zero + 9, 29, 0x7F, 0xFF, 0xFF, 0xFF, 18}}, "truncated"},
      {{.glyphs = {}}, "without glyphs"},
      {{.glyphs = std::vector<Bytes>(230, {14})}, "charset"},
      {{.glyphs = two, .charset = {1, 0, 34, 1}}, "charset"},
      {{.glyphs = two, .charset = {0, 1, 136}}, "charset"},
      {{.glyphs = two, .encoding = {1, 1, 65, 1}}, "encoding"},
      {{.glyphs = two, .encoding = {0x80, 0, 1, 65, 0, 99}}, "encoding"},
  };
  for (const auto& [builder, reason] : cases) EXPECT_THAT(error_of(run(builder)), HasSubstr(reason));
}

TEST(CffFont, CodesReachGlyphsThroughTheFontsEncodingOrThePdfs) {
  // Glyph n is a move to x = n. They are .notdef, A, B and "own".
  CffBuilder builder{.glyphs = {}, .charset = {1, 0, 34, 1, 1, 135, 0}};
  for (std::uint8_t n = 0; n < 4; ++n) builder.glyphs.push_back({std::uint8_t(zero + n), 22, 14});
  const auto glyphs_of = [&](std::string_view encoding, std::string_view codes) {
    TestFont font(fmt::format("/Subtype /Type1 /FontDescriptor << /FontFile3 5 0 R >> {}", encoding),
                  PdfBuilder().stream(5, "/Subtype /Type1C", builder.bytes()));
    std::string glyphs;
    for (const char code : codes) glyphs += fmt::format("{:.0f}", font.outline(code)[0].points[0].x * 1000);
    return glyphs;
  };
  // Each digit is the glyph reached. C is not in the font and falls to glyph 0.
  EXPECT_EQ(glyphs_of("", "ABC"), "120");
  EXPECT_EQ(glyphs_of("/Encoding << /Differences [66 /o#77n /A] >>", "ABC"), "131");

  builder.encoding = {0x81, 1, 'x', 2, 1, 'q', 0, 35};
  // The range gives x, y and z the glyphs 1 to 3, and the supplement gives q the glyph named B. A
  // has no code here, so it yields 0.
  EXPECT_EQ(glyphs_of("", "xyzqA"), "12320");
  EXPECT_EQ(glyphs_of("/Encoding /MacRomanEncoding", "xA"), "01");
}

}  // namespace
}  // namespace vexa::pdf
