/*
 * Checks the TrueType reader on a real font against fontTools, and on tiny fonts written in
 * hexadecimal for the cases that a sound font does not have. TinyFont holds its tables as text, so
 * that a test can replace one with with() and then have bytes() lay out the file. glyph_from goes
 * one step further and reads glyph 1 of such a font, mostly a composite that places the triangle
 * of glyph 0. The last test damages a whole font and checks what must hold whenever it still
 * parses.
 */
#include "codecs/truetype.h"

#include <map>
#include <sstream>

#include "codecs/fixtures.h"
#include "support/host.h"
#include "support/results.h"

namespace vexa::codecs {
namespace {

using namespace test;

const std::string dejavu_sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A line for each glyph (advance, then contours of points), and last one with the whole character map.
constexpr std::string_view describe_font = R"(
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
for name in font.getGlyphOrder():
    points, ends, flags = font['glyf'][name].getCoordinates(font['glyf'])
    print(font['hmtx'][name][0], *('%g,%g,%d%s' % (x, y, flags[i] & 1, ';' * (i in ends)) for i, (x, y) in enumerate(points)))
print(*('%d:%d' % (code, font.getGlyphID(name)) for code, name in sorted(font.getBestCmap().items())), '')
)";

TEST(TrueType, ReadsDejaVuSansAsFontToolsDoes) {
  const ScratchDirectory scratch;
  std::istringstream expected(run_program("/usr/bin/python3 " +
                                          scratch.add("describe.py", as_bytes(describe_font)) + " " +
                                          dejavu_sans)
                                  .output);
  const Bytes file = read_file(dejavu_sans);
  const TrueTypeFont font = must(parse_truetype_with_cmap(file));
  EXPECT_EQ(font.units_per_em, 2048);

  std::string line;
  for (std::uint16_t glyph = 0; glyph < font.num_glyphs; ++glyph) {
    std::string ours = std::to_string(truetype_glyph_advance(font, glyph).value());
    for (const GlyphContour& contour : must(read_truetype_glyph(font, glyph))) {
      // The text must match the script's byte for byte: {:g} prints numbers as %g does there, and
      // the semicolon follows the last point of a contour without a space.
      for (const auto [x, y, on_curve] : contour) ours += fmt::format(" {:g},{:g},{:d}", x, y, on_curve);
      ours += ';';
    }
    std::getline(expected, line);
    ASSERT_EQ(ours, line) << "glyph " << glyph;
  }

  std::string mapping;
  for (std::uint32_t code = 0; code < 0x20000; ++code) {
    if (const std::uint16_t glyph = truetype_glyph_index(font, code))
      mapping += fmt::format("{}:{} ", code, glyph);
  }
  // This is the line after the last glyph's. The script prints an empty last argument so that its
  // line ends in a space, as `mapping` does.
  std::getline(expected, line);
  EXPECT_TRUE(mapping == line);
}

// One contour with its last point at index 2 and one byte of instructions (FF). Flags 31, 32 and
// 05 with the coordinates 0A, FFFB and 14 give (0, 0) on the curve, (10, 0) off it and (5, -20) on
// it. The 22 bytes are an even number, as the short glyph locations need.
const std::string triangle = "0001 0000000000000000 0002 0001 FF 31 32 05 0A FFFB 14";

// Tables in hexadecimal. Glyphs 0 and 1 are given, and 70 empty ones follow.
struct TinyFont {
  std::map<std::string, std::string> tables;

  // Units per em are 16, and glyph locations are short, so they count in pairs of bytes. 72 glyphs
  // need 73 locations: two are written in the table and 71 copies of the end follow, which leaves
  // glyphs 2 to 71 empty. There is one full metric, so all glyphs share the advance 0123. There is
  // no cmap until a test adds one.
  explicit TinyFont(const std::string& glyph_1 = "", const std::string& glyph_0 = triangle) {
    const std::size_t end = from_hex(glyph_0 + glyph_1).size() / 2;
    tables = {{"head", std::string(36, '0') + "0010" + std::string(64, '0')},
              {"maxp", "00010000 0048"},
              {"hhea", std::string(68, '0') + "0001"},
              {"hmtx", "0123" + std::string(4 * 72, '0')},
              {"loca", fmt::format("0000 {:04X}", from_hex(glyph_0).size() / 2)},
              {"glyf", glyph_0 + glyph_1}};
    for (int i = 0; i < 71; ++i) tables["loca"] += fmt::format("{:04X}", end);
  }

  TinyFont& with(const std::string& tag, const std::string& hex) {
    tables[tag] = hex;
    return *this;
  }

  // The header takes 12 bytes and each directory record 16, so with six tables the first body lies
  // at 108. The map keeps the records sorted by tag. Checksums are zero and bodies are not padded.
  Bytes bytes() const {
    Bytes file = from_hex(fmt::format("00010000 {:04X} 000000000000", tables.size()));
    Bytes bodies;
    for (const auto& [tag, hex] : tables) {
      append(file, tag);
      append(file, from_hex(fmt::format("00000000 {:08X} {:08X}", 12 + 16 * tables.size() + bodies.size(),
                                        from_hex(hex).size())));
      append(bodies, from_hex(hex));
    }
    append(file, bodies);
    return file;
  }
};

const std::string composite = "FFFF 0000000000000000";

Result<GlyphOutline> glyph_from(const std::string& hex, std::uint64_t budget = 1024,
                                const std::string& glyph_0 = triangle) {
  const Bytes file = TinyFont(hex, glyph_0).bytes();
  return read_truetype_glyph(must(parse_truetype(file)), 1, budget);
}

TEST(TrueType, PlacesComponents) {
  // The fields are flags, glyph, arguments and scales, with 4000 standing for 1. In the second
  // case 5 and -5 are halved to 2.5 and -2.5 and rounded to 3 and -3, while the points keep their
  // fractions. The fourth is a quarter turn. The last matches points instead of giving an offset:
  // parent point 1 at (10, 0) less the halved child point 2 at (2.5, -10) moves the child by (7.5,
  // 10).
  const std::pair<std::string_view, GlyphContour> cases[] = {
      {"0003 0000 0100 FF00", {{256, -256, true}, {266, -256, false}, {261, -276, true}}},
      {"080E 0000 05FB 2000", {{3, -3, true}, {8, -3, false}, {5.5, -13, true}}},
      {"0042 0000 0100 C000 2000", {{1, 0, true}, {-9, 0, false}, {-4, -10, true}}},
      {"0082 0000 0000 0000 4000 C000 0000", {{0, 0, true}, {0, 10, false}, {20, 5, true}}},
      {"0022 0000 0000  0008 0000 0102 2000", {{7.5, 10, true}, {12.5, 10, false}, {10, 0, true}}},
  };
  for (const auto& [hex, last_contour] : cases)
    EXPECT_EQ(must(glyph_from(composite + std::string(hex))).back(), last_contour) << hex;
}

TEST(TrueType, RefusesDamagedGlyphs) {
  const std::string two_components = composite + "0022 0000 0000 0002 0000 0000";
  // The second glyph repeats end point 1, and the third has three flags for two points. Next a
  // glyph contains itself, and then names glyph 72, one past the last; both end as a spent budget.
  // Then a first component has no parent points to attach to, and a child point 3 is asked of a
  // triangle with points 0 to 2.
  const std::pair<std::string, std::string_view> cases[] = {
      {"0000", "truncated TrueType data"},
      {"0002 0000000000000000 0001 0001", "invalid contour end points"},
      {"0001 0000000000000000 0001 0000 39 02", "invalid repeated point flags"},
      {composite + "0002 0001 0000", "glyph exceeds outline budget"},
      {composite + "0002 0048 0000", "glyph exceeds outline budget"},
      {composite + "0000 0000 0000", "invalid parent attachment point"},
      {composite + "0022 0000 0000 0000 0000 0203", "invalid child attachment point"},
  };
  for (const auto& [hex, message] : cases) EXPECT_EQ(error_of(glyph_from(hex)), message) << hex;
  // The composite counts too: itself and two components make 3.
  EXPECT_OK(glyph_from(two_components, 3));
  EXPECT_FALSE(glyph_from(two_components, 2));

  // Glyph 0 becomes 65,536 points, in 256 runs of flags.
  std::string crowd = "0001 0000000000000000 FFFF 0000";
  // 39 is an on-curve point that repeats both coordinates, and FF repeats the flag 255 times, so
  // each run gives 256 points without coordinate bytes.
  for (int run = 0; run < 256; ++run) crowd += "39FF";
  EXPECT_OK(glyph_from(composite + "0002 0000 0000", 2, crowd));
  // A single crowd was accepted above, so it is the sum over the components that goes over.
  EXPECT_EQ(error_of(glyph_from(two_components, 3, crowd)), "glyph exceeds point budget");
}

// A to C by a delta of -1; a and b through the glyph array.
const std::string segments =
    "0004 0024 0000 0004 000000000000 0043 0062 0000 0041 0061 FFFF 0001 0000 0002 0006 0000";
const std::string groups = "000C 0000 0000001C 00000000 00000001 0001F600 0001F6FF 00000047";

TEST(TrueType, ChoosesAndSearchesTheCharacterMap) {
  const auto glyphs = [](const std::string& cmap) {
    const Bytes file = TinyFont().with("cmap", cmap).bytes();
    const TrueTypeFont font = must(parse_truetype_with_cmap(file));
    std::vector<int> found;
    for (const char32_t code : std::u32string_view(U"@ACDab\U00010041\U0001F600\U0001F601"))
      found.push_back(truetype_glyph_index(font, code));
    return found;
  };
  // A is 65 - 1 = 64. The glyph array holds 6 for a, and the delta makes it 7; b has 0 there and
  // must stay 0, without the delta. U+10041 must not be cut to 16 bits and found as A.
  EXPECT_THAT(glyphs("0000 0001 0003 0001 0000000C" + segments),
              testing::ElementsAre(0, 64, 66, 0, 7, 0, 0, 0, 0));
  // The map with the full range wins over the 16-bit one, and the two are not mixed, so A is no
  // longer found. U+1F601 would be glyph 72, which does not exist, and gives 0.
  EXPECT_THAT(glyphs("0000 0002 0000 0004 00000014 0003 0001 00000030" + groups + segments),
              testing::ElementsAre(0, 0, 0, 0, 0, 0, 0, 71, 0));

  const std::string roman = "0000 0001 0001 0000 0000000C 0000 0106 0000" + std::string(510, '0');
  // The table is returned as stored: 200 comes back although the font has only 72 glyphs. Without
  // that last byte the table is cut short and refused.
  EXPECT_EQ(must(truetype_mac_roman_glyphs(TinyFont().with("cmap", roman + "C8").bytes()))[255], 200);
  EXPECT_FALSE(truetype_mac_roman_glyphs(TinyFont().with("cmap", roman).bytes()));
}

TEST(TrueType, RefusesDamagedFonts) {
  // The kern row changes nothing that matters and shows the missing cmap. The other rows without a
  // cmap report their own fault first. 000F is 15 units, one below the minimum; 4000 is allowed,
  // but the table ends right after it. In the last row a bad offset fails the font even though a
  // good map follows.
  const std::tuple<std::string, std::string, std::string_view> cases[] = {
      {"kern", "", "required TrueType table missing"},
      {"head", std::string(36, '0') + "000F", "invalid units per em"},
      {"head", std::string(36, '0') + "4000", "truncated TrueType data"},
      {"head", std::string(104, '1'), "invalid glyph location format"},
      {"maxp", "00010000 0000", "invalid glyph metrics"},
      {"hmtx", std::string(4 * 72, '0'), "truncated TrueType data"},
      {"glyf", "0000", "invalid glyph location offset"},
      {"cmap", "0000 0001 0003 0000 0000000C" + segments, "Unicode cmap missing"},
      {"cmap", "0000 0001 0003 0001 0000000C 0004 0008 0000 0000", "invalid cmap segments"},
      {"cmap", "0000 0002 0000 0003 0000FFFF 0003 0001 00000014" + segments, "truncated TrueType data"},
  };
  for (const auto& [tag, hex, message] : cases)
    EXPECT_EQ(error_of(parse_truetype_with_cmap(TinyFont().with(tag, hex).bytes())), message);
  EXPECT_EQ(error_of(parse_truetype(as_bytes("OTTO  "))), "font must contain TrueType outlines");

  const Bytes file = TinyFont(composite + "0022 0000 0000 0008 0000 0102 2000")
                         .with("cmap", "0000 0001 0003 0001 0000000C" + segments)
                         .bytes();
  for_each_damaged(file, 5000, [](const Bytes& damaged) {
    const auto font = parse_truetype_with_cmap(damaged);
    if (!font) return;
    // Whatever the damage, a glyph index from the map must have an advance. Reading the outline
    // may fail, but a contour that is returned has points.
    EXPECT_TRUE(truetype_glyph_advance(*font, truetype_glyph_index(*font, 'a')));
    for (const GlyphContour& contour : read_truetype_glyph(*font, 1).value_or(GlyphOutline{}))
      EXPECT_FALSE(contour.empty());
  });
}

}  // namespace
}  // namespace vexa::codecs
