/*
 * Checks how glyph names, embedded ToUnicode maps and predefined CMaps turn font data into text or
 * CIDs. A name that cannot be resolved gives empty text, while the two CMap routes report failure
 * through Result. The parse helper wraps sections in a complete CMap under a fresh budget, and
 * decode insists that a successful call has used up its input.
 */
#include "pdf/fonts/glyph_names.h"
#include "pdf/fonts/predefined_cmap.h"
#include "pdf/fonts/to_unicode.h"
#include "support/results.h"

namespace vexa::pdf {
namespace {

using namespace test;

TEST(GlyphNames, GiveText) {
  // Text after a dot is dropped and underscores join parts, so f_f_i gives ffi. The uni form takes
  // hex digits in groups of four; surrogates, values above 10FFFF and incomplete groups give empty
  // text. A bare fi gives two letters, but fi.alt gives the single ligature character.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"A", "A"},
      {"A.swash", "A"},
      {"zukatakana", "ズ"},
      {"f_f_i", "ffi"},
      {"fi", "fi"},
      {"fi.alt", "\uFB01"},
      {"uni00410042", "AB"},
      {"uni00e9", "é"},
      {"u1F600", "\U0001F600"},
      {"7", "7"},
      {"uniD800", ""},
      {"u110000", ""},
      {"uni004", ""},
      {"g123", ""},
      {"_A", ""},
      {".notdef", ""},
      {"", ""},
  };
  for (const auto& [name, text] : cases) EXPECT_EQ(glyph_name_to_unicode(name), text) << name;
}

Result<UnicodeMap> parse(std::string_view sections, PdfLimits limits = {}) {
  PdfBudget budget(std::move(limits));
  // The declared one-byte codes leave a gap from 80 to 8F, which a failing case below uses.
  const std::string cmap = fmt::format(
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CIDSystemInfo << /Supplement 0 >> def % "
      "note\n"
      "2 begincodespacerange <90> <FF> <00> <7F> endcodespacerange {} endcmap",
      sections);
  return parse_to_unicode_cmap(as_bytes(cmap), budget);
}

TEST(ToUnicode, ReadsCharactersAndBothFormsOfRange) {
  // The first range alone would give 02 the character U+0101, but the later bfchar replaces it
  // with B.
  EXPECT_EQ(must(parse("2 beginbfrange <00> <02> <00FF> <20> <21> [<0058> <00660069>] endbfrange "
                       "2 beginbfchar <02> <0042> <FF> <D83DDE00> endbfchar")),
            (UnicodeMap{{0, "ÿ"}, {1, "Ā"}, {2, "B"}, {0x20, "X"}, {0x21, "fi"}, {0xFF, "\U0001F600"}}));
}

TEST(ToUnicode, AnyIrregularityFailsTheWholeMap) {
  for (const std::string_view section : {
           "1 beginbfchar <0041> <0042> endbfchar",
           "1 beginbfchar <80> <0042> endbfchar",
           "1 beginbfchar <41> <D83D> endbfchar",
           "1 beginbfchar <41> <DE000041> endbfchar",
           "1 beginbfchar <41> <42> endbfchar",
           "1 beginbfchar <41> /space endbfchar",
           "1 beginbfchar <41> [<0042>] endbfchar",
           "2 beginbfchar <41> <0042> endbfchar",
           "0 beginbfchar endbfchar",
           "1 beginbfrange <20> <22> [<0058>] endbfrange",
           "1 beginbfrange <22> <20> <0058> endbfrange",
           "1 begincodespacerange <80> <81> endcodespacerange",
           "/Other usecmap",
       }) {
    // The valid mapping comes first, so a parser that merely skipped the bad section would return
    // a map and fail here.
    EXPECT_FALSE(parse(fmt::format("1 beginbfchar <01> <0041> endbfchar {}", section))) << section;
  }
  EXPECT_FALSE(parse(""));
  // A short text expands to 128 entries, so the limit has to count the map being built.
  EXPECT_EQ(error_of(parse("1 beginbfrange <00> <7F> <0041> endbfrange", {.decoded_bytes = 5000})),
            decoded_bytes_exceeded);
}

Result<CidCode> decode(std::string_view cmap, const Bytes& bytes) {
  ByteView text = bytes;
  const CidCode code = TRY(next_cid_from_utf16(predefined_cmap(cmap).value(), text));
  EXPECT_TRUE(text.empty());
  return code;
}

TEST(PredefinedCMap, MapsUnicodeToCids) {
  EXPECT_EQ(must(decode("UniGB-UTF16-H", {0x00, 0x41})), (CidCode{0x41, 34, U'A'}));
  EXPECT_EQ(must(decode("UniGB-UTF16-H", {0x55, 0x4A})).cid, 940) << "the first hanzi of Adobe-GB1";
  EXPECT_EQ(must(decode("UniCNS-UTF16-H", {0x4E, 0x00})).cid, 595) << "the first hanzi of Adobe-CNS1";
  EXPECT_EQ(must(decode("UniKS-UCS2-H", {0xAC, 0x00})).cid, 1086) << "the first hangul of Adobe-Korea1";
  EXPECT_EQ(must(decode("UniKS-UTF16-H", {0xAC, 0x00})).cid, 1086);
  // The pair gives 0x10000 + (0x40 << 10) + 0x87 = 0x20087, while the code field keeps the four
  // raw bytes.
  EXPECT_EQ(must(decode("UniGB-UTF16-H", {0xD8, 0x40, 0xDC, 0x87})), (CidCode{0xD840DC87, 22048, 0x20087}));

  for (const Bytes& text :
       {Bytes{0x00}, {0x00, 0x7F}, {0xD8, 0x40, 0x00, 0x41}, {0xD8, 0x40, 0xDC, 0x00}, {0xD8, 0x40}}) {
    EXPECT_FALSE(decode("UniGB-UTF16-H", text));
  }
  EXPECT_FALSE(decode("UniKS-UCS2-H", {0xD8, 0x40, 0xDC, 0x87}));
  EXPECT_FALSE(predefined_cmap("UniKS-UCS2-V"));
}

}  // namespace
}  // namespace vexa::pdf
