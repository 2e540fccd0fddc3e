/*
 * Covers what happens between a font dictionary and a usable font: resource maps, the built-in
 * standard faces, and simple, Type 3 and composite fonts. Most tests build a TestFont from
 * dictionary entries and ask it for widths, outlines or errors by character code. Loading is
 * lenient: a font that cannot be drawn still loads, and reports its fault when a visible glyph is
 * asked for. Exceeding a limit of the document is different and fails the load itself.
 */
#include "font_fixture.h"
#include "pdf/fonts/standard_faces.h"

namespace vexa::pdf {
namespace {

using namespace test;
using testing::HasSubstr;

TEST(PageResources, KeepsEntriesAndSharesEachFontObject) {
  auto document =
      PdfBuilder().object(5, "<< /BaseFont /Courier >>").object(6, "<< /A 5 0 R /B 5 0 R >>").open();
  FontCache cache;
  // The later of two equal names wins, so /I is object 9 and /G is 2. An XObject that is not a
  // reference is dropped, while a color space stays an unresolved reference.
  const PdfObject value = parse_value(
      "<< /Font 6 0 R /XObject << /I 8 0 R /Direct 1 /I 9 0 R >> /ColorSpace 7 0 R /Properties null "
      "/ExtGState << /G 1 /G 2 >> /Pattern << /P 3 0 R >> /Shading << /S 4 >> >>");
  const PageResources resources = must(load_resources_and_fonts(document, value, cache));
  EXPECT_EQ(resources.xobjects, (ResourceMap<ObjectId>{{"I", {9, 0}}}));
  EXPECT_EQ(resources.color_space, parse_value("7 0 R"));
  EXPECT_EQ(resources.ext_gstates.at("G"), parse_value("2"));
  EXPECT_EQ(resources.patterns.at("P"), parse_value("3 0 R"));
  EXPECT_EQ(resources.shadings.at("S"), parse_value("4"));
  // This has to come before the loads below, since loading a font is what fills the cache.
  EXPECT_TRUE(cache.empty()) << "unused fonts cost nothing";
  // A and B refer to the same object, so both must give the same shared font and not two equal
  // ones.
  EXPECT_EQ(must(resources.fonts.at("A").load()), must(resources.fonts.at("B").load()));

  // Resources that are no dictionary at all are accepted, yet a null /ExtGState is refused, unlike
  // the null /Properties above.
  EXPECT_OK(load_resources_and_fonts(document, parse_value("12"), cache));
  EXPECT_FALSE(load_resources_and_fonts(document, parse_value("<< /ExtGState null >>"), cache));
}

TEST(PageResources, FindsANameHoweverItIsEscaped) {
  auto document = PdfBuilder().open();
  FontCache cache;
  // Names are matched by the bytes they stand for: #61 is a, so Sc#61n finds Scan, and the case of
  // hex digits does not matter. An incomplete escape such as Sc#6 must match neither Sc nor Scan.
  const PdfObject value = parse_value("<< /Shading << /Scan 1 /#41#e9 2 /A#E8 3 /Sc 4 >> >>");
  const PageResources resources = must(load_resources_and_fonts(document, value, cache));
  EXPECT_EQ(resources.shadings.at("Sc#61n"), parse_value("1"));
  EXPECT_EQ(resources.shadings.at("A#E9"), parse_value("2"));
  EXPECT_FALSE(resources.shadings.contains("Sc#6"));
}

TEST(StandardFonts, HaveThePublishedWidths) {
  // Each column belongs to a code in the loop below; the fourth is 65, where Helv has 667 for A.
  // Short form names and common substitutes such as Arial must give the widths of the face they
  // stand for.
  const std::pair<std::string_view, std::vector<double>> rows[] = {
      {"Helv", {556, 278, 556, 667, 556, 556, 278, 500}},
      {"Helvetica-Oblique", {556, 278, 556, 667, 556, 556, 278, 500}},
      {"HeBI", {610, 278, 556, 722, 556, 556, 278, 556}},
      {"Times-Roman", {500, 250, 500, 722, 444, 500, 250, 500}},
      {"TiBo", {500, 250, 500, 722, 500, 500, 250, 500}},
      {"TiIt", {500, 250, 500, 611, 500, 500, 250, 444}},
      {"Times-BoldItalic", {556, 250, 500, 667, 500, 500, 250, 444}},
      {"Symbol", {500, 250, 500, 722, 631, 500, 750, 500}},
      {"ZapfDingbats", {600, 278, 911, 692, 789, 390, 600, 600}},
      {"CoBo", std::vector<double>(8, 600)},
      {"CourierNewPSMT", std::vector<double>(8, 600)},
      {"Arial", {556, 278, 556, 667, 556, 556, 278, 500}},
  };
  for (const auto& [name, expected] : rows) {
    const SharedFont font = standard_font_from_name(name);
    std::vector<double> widths;
    for (const int code : {0, 32, 48, 65, 97, 128, 160, 255}) widths.push_back(glyph_width(*font, code));
    EXPECT_EQ(widths, expected) << name;
  }
  EXPECT_EQ(standard_font_from_name("Cour")->ascent, 0.629);
  EXPECT_FALSE(standard_font_from_name("Symbol")->has_unicode);
}

TEST(StandardFonts, StandInForFontsKnownOnlyByName) {
  // Family, weight and slant are read from the name: Black selects the bold face, and Italic an
  // oblique one where the family has no italic. A name without a known family falls back to
  // Helvetica.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Arial", "Helvetica"},
      {"helvetica", "Helvetica"},
      {"ZaDb", "Helvetica"},
      {"Arial,BoldItalic", "Helvetica-BoldOblique"},
      {"ArialMT-Black", "Helvetica-Bold"},
      {"MSSansSerif", "Helvetica"},
      {"CourierNewPSMT", "Courier"},
      {"DejaVuSansMono-Oblique", "Courier-Oblique"},
      {"TimesNewRomanPS-BoldMT", "Times-Bold"},
      {"NotoSerif-Italic", "Times-Italic"},
      {"SymbolMT", "Symbol"},
      {"Dingbats", "ZapfDingbats"},
  };
  for (const auto& [name, face] : cases) {
    const SharedFont font = standard_font_from_name(name);
    // The font keeps the name it was asked for, and its ascent and descent are those of Helvetica,
    // even when the drawn face is Courier or Times.
    EXPECT_EQ(font->base_name, name);
    EXPECT_EQ(std::get<BuiltinProgram>(font->program).face->name, face) << name;
    EXPECT_EQ(font->descent, standard_font_from_name("Helvetica")->descent) << name;
    EXPECT_EQ(font->ascent, standard_font_from_name("Helvetica")->ascent) << name;
  }
}

TEST(StandardFonts, DrawEveryEncodedGlyphAboutItsAdvance) {
  for (const std::string_view name :
       {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique", "Helvetica", "Helvetica-Bold",
        "Helvetica-Oblique", "Helvetica-BoldOblique", "Times-Roman", "Times-Bold", "Times-Italic",
        "Times-BoldItalic", "Symbol", "ZapfDingbats"}) {
    TestFont font(fmt::format("/BaseFont /{} /Encoding /WinAnsiEncoding", name));
    int visible = 0;
    for (std::uint16_t code = 0; code < 256; ++code) {
      const Outline outline = font.outline(code);
      visible += outline.empty() ? 0 : 1;
      for (const OutlineElement& element : outline) {
        // The tolerance makes the range run from 0.65 em left of the origin to 0.65 em right of
        // the advance. At a width of 600 that is 0.3 plus or minus 0.95, or -0.65 to 1.25. Only
        // the first point of each element is checked.
        ASSERT_NEAR(element.points[0].x, font.width(code) / 2000, font.width(code) / 2000 + 0.65)
            << name << code;
        ASSERT_NEAR(element.points[0].y, 0.35, 0.8) << name << code;
      }
    }
    // Counting the glyphs that draw something catches codes that silently turn blank, which the
    // position checks would skip.
    EXPECT_EQ(visible, name == "Symbol" ? 188 : name == "ZapfDingbats" ? 201 : 222) << name;
  }
}

TEST(StandardFonts, FollowTheirEncoding) {
  TestFont windows("/BaseFont /Times-Roman /Encoding /WinAnsiEncoding");
  TestFont mac("/BaseFont /Times-Roman /Encoding /MacRomanEncoding");
  // The names take codes 1 to 4 in turn: é by its code point, a ligature, a letter Times-Roman
  // lacks, and .notdef. The last draws nothing without an error, while the missing letter is
  // reported.
  TestFont own("/BaseFont /Times-Roman /Encoding << /Differences [1 /uni00E9 /fi /alpha /.notdef] >>");
  EXPECT_EQ(mac.outline(0x8E), windows.outline(0xE9));
  EXPECT_EQ(mac.width(0x8E), 444);
  EXPECT_EQ(mac->to_unicode->at(0x8E), "é");
  EXPECT_EQ(own.outline(1), windows.outline(0xE9));
  EXPECT_EQ(own.outline('\''), windows.outline(0x92)) << "StandardEncoding has the curly quote";
  // Y and y with dieresis differ only in case, so a lookup that ignored case would confuse them.
  EXPECT_NE(windows.outline(0x9F), windows.outline(0xFF));

  EXPECT_FALSE(own.outline(2).empty());
  EXPECT_EQ(own.outline(2), mac.outline(0xDE));
  EXPECT_EQ(own.width(2), 556);
  EXPECT_EQ(own.error(3), "cannot draw font 'Times-Roman': no built-in glyph for code 3");
  EXPECT_TRUE(own.outline(4).empty());
  EXPECT_EQ(own->to_unicode, (UnicodeMap{{4, ""}}));
}

TEST(SimpleFonts, TakeWidthsAndMetricsFromTheirDictionary) {
  // The first code and the widths are references that must be resolved. The array covers codes 32
  // to 34, and its 0 is a real width; 31 and 35 fall back to the built-in face. A positive descent
  // is turned negative, and an ascent of 0 gives way to the face's own.
  TestFont font(
      "/BaseFont /Helvetica /FirstChar 5 0 R /Widths 6 0 R /FontDescriptor << /Descent 250 /Ascent 0 >>",
      PdfBuilder().object(5, "32").object(6, "[250 0 408]"));
  EXPECT_EQ((std::vector{font.width(31), font.width(32), font.width(33), font.width(35)}),
            (std::vector<double>{556, 250, 0, 556}));
  EXPECT_EQ(font->descent, -0.25);
  EXPECT_EQ(font->ascent, 0.718);
  EXPECT_TRUE(font->has_unicode);
  EXPECT_EQ(TestFont("")->base_name, "F1");
}

TEST(SimpleFonts, ThatCannotBeDrawnLoadAndFailAtTheFirstVisibleGlyph) {
  const PdfBuilder file = PdfBuilder().stream(5, "/Subtype /Type1C", "not a font");
  // Naming a subtype rules out the built-in faces, so even Helvetica then counts as not embedded.
  // In the case of [255 /a /b], the second name would land on code 256, beyond a single byte.
  const std::pair<std::string_view, std::string> cases[] = {
      {"/Subtype /Type1 /BaseFont /Arial", "not embedded"},
      {"/Subtype /TrueType /BaseFont /Helvetica", "not embedded"},
      {"/Subtype /Type1 /BaseFont /Helvetica /FontDescriptor << /FontFile 5 0 R >>", "Type 1"},
      {"/Subtype /Type1 /FontDescriptor << /FontFile3 5 0 R >>", "CFF header"},
      {"/Subtype /TrueType /Encoding /MacRomanEncoding /FontDescriptor << /FontFile2 5 0 R >>", "encoding"},
      {"/Subtype /TrueType /Encoding /WinAnsiEncoding /FontDescriptor << /FontFile2 5 0 R >>", "TrueType"},
      {"/BaseFont /Helvetica /Widths [/a]", "/Widths"},
      {"/BaseFont /Helvetica /Encoding << /Differences [255 /a /b] >>", "/Differences"},
      {"/BaseFont /Helvetica /Encoding << /Differences [65.5 /a] >>", "/Differences"},
      {"/Subtype /Type3 /FontMatrix [1 0 0 1 0]", "/FontMatrix"},
      {"/Subtype /Type3 /FontMatrix [1 0 0 1 0 0] /CharProcs << >> /Encoding /StandardEncoding",
       "/Differences"},
  };
  for (const auto& [entries, reason] : cases) {
    // TestFont requires the load to succeed, so the fault has to be kept until A is drawn. A space
    // needs no program and stays empty.
    TestFont font(entries, file);
    EXPECT_THAT(font.error('A'), HasSubstr(reason)) << entries;
    EXPECT_TRUE(font.outline(' ').empty()) << entries;
  }
  // Here code 32 is not known to be a space: it is either renamed or belongs to a symbolic font.
  // It must then fail like a visible glyph.
  for (const char* no_space : {"/Encoding << /Differences [32 /psi] >>", "/FontDescriptor << /Flags 4 >>"}) {
    EXPECT_THAT(TestFont(no_space).error(' '), HasSubstr("not embedded"));
  }
}

TEST(Type3Fonts, MapCodesToProcedures) {
  // The reference 5 0 R is one matrix entry, so there are six. Code 65 is named x, which has no
  // procedure and is left out of the map; the names that are single high bytes must still be
  // found.
  TestFont font(
      "/Subtype /Type3 /FontMatrix [5 0 R 0 0 2 0 0] /Resources << /A 1 >> "
      "/CharProcs << /b 7 0 R /#80 8 0 R /#81 9 0 R >> /Encoding << /Differences [65 /x /b /#80 /#81] >>",
      PdfBuilder().object(5, "0.5"));
  ASSERT_NE(font->type3(), nullptr);
  EXPECT_EQ(font->type3()->char_procs, (std::map<std::uint16_t, ObjectId>{{66, {7}}, {67, {8}}, {68, {9}}}));
  EXPECT_EQ(font->type3()->font_matrix, Matrix::scaling(0.5, 2));
  EXPECT_EQ(font->type3()->resources, parse_value("<< /A 1 >>"));

  // The differences name procedures over a named base encoding, and may be none at all.
  const std::pair<std::string_view, std::map<std::uint16_t, ObjectId>> encodings[] = {
      {"<< /BaseEncoding /StandardEncoding /Differences [66 /b] >>", {{65, {6}}, {66, {7}}, {98, {7}}}},
      {"<< /BaseEncoding /WinAnsiEncoding /Differences [] >>", {{65, {6}}, {98, {7}}}},
      {"<< /Differences [] >>", {}},
  };
  for (const auto& [encoding, procedures] : encodings) {
    TestFont only_differences(
        fmt::format("/Subtype /Type3 /FontMatrix [1 0 0 1 0 0] "
                    "/CharProcs << /A 6 0 R /b 7 0 R >> /Encoding {}",
                    encoding));
    ASSERT_NE(only_differences->type3(), nullptr) << encoding;
    EXPECT_EQ(only_differences->type3()->char_procs, procedures) << encoding;
  }
}

std::string composite(std::string_view encoding, std::string_view descendant) {
  return fmt::format(
      "/Subtype /Type0 /Encoding /{} /DescendantFonts [<< /FontDescriptor << /Ascent 880 >> {} >>]", encoding,
      descendant);
}

TEST(CompositeFonts, AreMeasuredWithoutAProgram) {
  // CID 1 is 400 wide and CID 2 takes 500 from object 5. The range gives 10 to 20 a width of 700,
  // then the later entry sets 20 to 0. CID 3 is not listed and gets the default.
  TestFont font(
      composite("UniGB-UTF16-H", "/Subtype /CIDFontType0 /DW 5 0 R /W [1 [400 5 0 R] 10 20 700 20 [0]]"),
      PdfBuilder().object(5, "500"));
  std::vector<double> widths;
  for (const int cid : {1, 2, 3, 10, 19, 20}) widths.push_back(font.width(cid));
  EXPECT_EQ(widths, (std::vector<double>{400, 500, 500, 700, 700, 0}));
  EXPECT_TRUE(font->cmap && font->has_unicode);
  EXPECT_EQ(font->ascent, 0.88);
  EXPECT_TRUE(font.outline(1).empty()) << "the space";
  EXPECT_THAT(font.error(34), HasSubstr("predefined CMap"));

  TestFont text_layer(composite("Identity-H", "/Subtype /CIDFontType2"));
  EXPECT_EQ(text_layer->code_length(), 2);
  EXPECT_EQ(text_layer.width(300), 1000);
  EXPECT_THAT(text_layer.error(300), HasSubstr("not embedded"));
}

TEST(CompositeFonts, RememberWhatIsWrongWithThem) {
  EXPECT_THAT(TestFont(composite("Identity-V", "/Subtype /CIDFontType2")).error(1), HasSubstr("CMap"));
  EXPECT_THAT(TestFont(composite("Identity-H", "/Subtype /CIDFontType0")).error(1), HasSubstr("CIDFont"));
  // In turn: nothing after the first CID, a range that runs backwards, a range without a width, a
  // second CID of 65536, a fractional CID, and no array.
  for (const std::string widths : {"[5]", "[5 3 100]", "[5 6]", "[65535 [1 2]]", "[1.5 [1]]", "7"}) {
    EXPECT_THAT(TestFont(composite("Identity-H", "/Subtype /CIDFontType2 /W " + widths)).error(1),
                HasSubstr("CID widths"))
        << widths;
  }
}

TEST(CompositeFonts, FailAtALimitOfTheDocument) {
  // The range covers 65,536 CIDs, more than the 50,000 steps allowed, so a short entry cannot buy
  // unlimited work. The error comes from load and is not kept in the font for later.
  auto document = PdfBuilder().open({.limits = {.parser_steps = 50'000}});
  FontCache cache;
  const std::string entries = composite("Identity-H", "/Subtype /CIDFontType2 /W [0 65535 500]");
  EXPECT_EQ(error_of(FontResource(document, cache, "F", parse_value("<<" + entries + ">>")).load()),
            parser_steps_exceeded);
}

}  // namespace
}  // namespace vexa::pdf
