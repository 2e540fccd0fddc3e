/*
 * Checks the copying of pages into a new file. Most tests open the result again and compare single
 * objects as text, one pins each byte of a written file, and two draw files with mutool and
 * compare the pictures. They cover which objects are copied and how they are numbered, inherited
 * attributes, destinations, optional content, limits, and the crop that moves content, patterns
 * and annotations together. In a copy, the catalog is object 1, the page tree is object 2 and the
 * pages start at 4, with what they refer to numbered after them.
 */
#include "copy_fixture.h"
#include "support/host.h"

namespace vexa::pdf {
namespace {

using namespace test;
using testing::HasSubstr;
using testing::Not;

// The first page as a PGM file, after any complaint about the file.
std::string drawn_by_mutool(ByteView file) {
  const ScratchDirectory scratch;
  // At 72 dots per inch a point becomes one pixel. Messages that mention ICC are dropped, as they
  // would make two equal pictures compare as different.
  return run_program(fmt::format("mutool draw -q -N -r 72 -F pgm -o {0} {1} 1 2>&1 | grep -v ICC; cat {0}",
                                 scratch.path("a.pgm"), scratch.add("a.pdf", file)))
      .output;
}

TEST(OutputObjects, LaysOutAClassicFile) {
  PdfBudget budget;
  OutputObjects output(417, budget);
  must(output.store(1, parse_value("<</Type/Catalog/Pages 2 0 R>>")));
  must(output.store(2, parse_value("<</Type/Pages/Count 1/Kids[4 0 R]>>")));
  must(output.store(3, parse_value("<</Title(Report)>>")));
  // The catalog, page tree and document information have the fixed numbers 1 to 3, so the first
  // reserved number is 4.
  must(output.store(output.reserve(), parse_value("<</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]>>")));
  const Bytes file = must(output.write_pdf_file());
  EXPECT_EQ(file.size(), 417);
  EXPECT_EQ(as_text(file),
            "%PDF-1.7\n%\xC2\x81\xC2\x81\xC2\x81\xC2\x81\n\n"
            "1 0 obj\n<<\n/Type /Catalog\n/Pages 2 0 R\n>>\nendobj\n\n"
            "2 0 obj\n<<\n/Type /Pages\n/Count 1\n/Kids [ 4 0 R ]\n>>\nendobj\n\n"
            "3 0 obj\n<<\n/Title (Report)\n>>\nendobj\n\n"
            "4 0 obj\n<<\n/Type /Page\n/Parent 2 0 R\n/MediaBox [ 0 0 612 792 ]\n>>\nendobj\n\n"
            "xref\n0 5\n0000000000 65535 f \n0000000020 00000 n \n0000000070 00000 n \n"
            "0000000130 00000 n \n0000000168 00000 n \n"
            "trailer\n<<\n/Size 5\n/Root 1 0 R\n/Info 3 0 R\n>>\n\nstartxref\n242\n%%EOF");
}

TEST(PageCopier, SelectsPages) {
  const PdfBuilder source = pages_with({"/N 1", "/N 2", "/N 3", "/N 4", "/N 5"});
  // The end of a selection is exclusive and counting starts at 0, so 1 to 4 gives the second to
  // fourth pages. The first flag leaves out even page numbers and the second odd ones. With both
  // set, the copy is still a file that opens, with no pages.
  const std::pair<PageSelection, std::string_view> cases[] = {
      {{1, 4}, "234"}, {{0, 5, true, false}, "135"}, {{0, 5, false, true}, "24"}, {{0, 5, true, true}, ""}};
  for (const auto& [selection, expected] : cases) {
    Copy copy(source, {selection});
    std::string pages;
    for (const ObjectId id : must(collect_pages(copy)).page_ids) pages += copy.at(id.number, {"N"});
    EXPECT_EQ(pages, expected);
    EXPECT_EQ(copy.at(2, {"Count"}), std::to_string(expected.size()));
  }
  EXPECT_EQ(error_of(copy_file(source.bytes(), {PageSelection{4, 6}})), "no such page");
}

TEST(PageCopier, NumbersEachObjectOnceAndLeavesThePageTreeBehind) {
  Copy copy(pages_with({"/X [20 0 R 21 0 R 20 0 R] /Y [10 0 R 11 0 R 2 0 R 1 0 R]", ""})
                .object(20, "<< /Next 22 0 R >>")
                .object(21, "<< /Next 99 0 R >>")
                .object(22, "<< /Length 23 0 R /Back 20 0 R >>\nstream\nabc\nendstream")
                .object(23, "3"),
            {PageSelection{0, 1}});
  // An object met twice keeps its first number. The reference in 21 is numbered before the one in
  // 20, so the absent object 99 becomes 7, written as null, and 22 becomes 8. A stream's /Length
  // is written directly, as 3.
  EXPECT_EQ(copy.at(4, {"X"}), "[ 5 0 R 6 0 R 5 0 R ]");
  EXPECT_EQ(copy.at(4, {"Y"}), "[ 4 0 R null null null ]");
  EXPECT_EQ(copy.at(5), "<< /Next 8 0 R >>");
  EXPECT_EQ(copy.at(7), "null");
  EXPECT_EQ(copy.at(8), "<< /Length 3 /Back 5 0 R >>");
  EXPECT_EQ(copy.data(8), "abc");
}

TEST(PageCopier, WritesInheritedAttributesOntoThePage) {
  struct Case {
    std::string page, tree, expected;
  };
  // What the page has itself is kept as it stands, even /Rotate 450 or a number for /Resources.
  // Inherited values are put in order: -90 becomes 270, 45 is left out, and the box loses its
  // fifth entry and has 20 0 R replaced by 6. In inherited resources, the dictionary under /A is
  // written in place, while the number under /B stays a reference.
  const Case cases[] = {
      {"", "", "/MediaBox [ 0 0 612 792 ] /Resources << >>"},
      {"/Resources 9", "/MediaBox [0 0 5 20 0 R 7] /Rotate -90 /ArtBox [1 1 2 2] /CropBox [0 0 5 6]",
       "/Resources 9 /MediaBox [ 0 0 5 6 ] /Rotate 270 /ArtBox [ 1 1 2 2 ]"},
      {"/Rotate 450 /MediaBox [1 2 3]",
       "/Rotate 180 /MediaBox [0 0 9 9] /Resources << /A 21 0 R /B 20 0 R >>",
       "/Rotate 450 /MediaBox [ 1 2 3 ] /Resources << /A << /K 1 >> /B 5 0 R >>"},
      {"/Resources 9 /TrimBox 8 /BleedBox 7", "/MediaBox [1 1 9 9] /Rotate 45",
       "/Resources 9 /TrimBox 8 /BleedBox 7 /MediaBox [ 1 1 9 9 ] /CropBox [ 1 1 9 9 ] /ArtBox [ 1 1 9 9 ]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Copy(pages_with({c.page}, c.tree).object(20, "6").object(21, "<< /K 1 >>")).at(4),
              "<< /Type /Page " + c.expected + " /Parent 2 0 R >>");
  }
}

TEST(PageCopier, WalksAtMost128Ancestors) {
  for (const int ancestors : {128, 129}) {
    // The tree nodes are objects 2 to ancestors + 1 and the page is the next one, so exactly that
    // many nodes stand above it.
    PdfBuilder source = PdfBuilder().object(2, "<< /Kids [3 0 R] >>");
    for (int n = 3; n <= ancestors + 1; ++n) {
      source.object(n, fmt::format("<< /Parent {} 0 R /Kids [{} 0 R] >>", n - 1, n + 1));
    }
    source.object(ancestors + 2, fmt::format("<< /Type /Page /Parent {} 0 R >>", ancestors + 1));
    EXPECT_EQ(copy_file(source.bytes()).has_value(), ancestors == 128);
  }
}

TEST(PageCopier, CopyOfAPlainOrEncryptedPageLooksLikeItsSource) {
  const Bytes plain =
      pages_with({"/Contents 20 0 R /Note (secret)"},
                 "/MediaBox [10 10 90 70] /CropBox [12 15 80 60] /Rotate 90 /Resources 21 0 R")
          .stream(20, "", "/F Do")
          .object(21, "<< /XObject << /F 22 0 R >> >>")
          .stream(22, "/Subtype /Form /BBox [0 0 99 99]", "20 20 30 10 re f")
          .bytes();
  const std::string expected = drawn_by_mutool(plain);
  // The crop box is 68 by 45, and the quarter turn makes the picture 45 by 68. This shows that
  // mutool drew the page before its output is used as the yardstick.
  ASSERT_THAT(expected, testing::StartsWith("P5\n45 68\n"));
  const ScratchDirectory scratch;
  // Only an owner password is set, so the file opens without one.
  run_program(fmt::format("mutool clean -E aes-128 -O owner {} {}", scratch.add("a.pdf", plain),
                          scratch.path("b.pdf")));
  const Bytes encrypted = read_file(scratch.path("b.pdf"));
  ASSERT_TRUE(TestDocument(encrypted).is_encrypted());

  for (const Bytes& source : {plain, encrypted}) {
    const Bytes copy = must(copy_file(source));
    EXPECT_TRUE(drawn_by_mutool(copy) == expected);
    const PdfObject note = must(TestDocument(copy).fetch_object({4, 0})).get("Note");
    ASSERT_NE(note.as_string(), nullptr);
    EXPECT_EQ(as_text(note.as_string()->bytes), "secret");
    EXPECT_THAT(as_text(copy), Not(HasSubstr("/Encrypt")));
  }
}

TEST(PageCopier, MakesNamedDestinationsExplicit) {
  Copy copy(pages_with({"/A << /Dest /o#6Ee >> /B << /S /GoTo /D (two) >> /C << /S /GoToR /D (two) >> "
                        "/E << /Dest (other) >>",
                        ""})
                .catalog("/Dests << /one [10 0 R /Fit] >> /Names << /Dests << /Names [(two) 20 0 R] >> >>")
                .object(20, "<< /D [11 0 R /FitH 5] >>"),
            {PageSelection{0, 1}});
  // /o#6Ee is another spelling of /one and is found in /Dests, while (two) comes from the name
  // tree. Page 11 is not copied, so its place becomes null. /GoToR names a place in another file
  // and must stay, and so does a name that is not found.
  EXPECT_EQ(copy.at(4, {"A", "Dest"}), "[ 4 0 R /Fit ]");
  EXPECT_EQ(copy.at(4, {"B", "D"}), "[ null /FitH 5 ]");
  EXPECT_EQ(copy.at(4, {"C", "D"}), "(two)");
  EXPECT_EQ(copy.at(4, {"E", "Dest"}), "(other)");
}

TEST(PageCopier, KeepsOptionalContentAndNothingElseOfTheCatalog) {
  Copy copy(pages_with({"/OC 21 0 R"})
                .catalog("/OCProperties << /OCGs [20 0 R 21 0 R] /D << /OFF [21 0 R] >> >> /Lang (en)")
                .object(20, "<< /Name (unused) >>")
                .object(21, "<< /Name (used) >>"));
  // The properties stand directly in the catalog but are written as an object of their own. The
  // group that the page uses already has the number 5, so /OFF must refer to that same copy.
  EXPECT_EQ(copy.at(1), "<< /Type /Catalog /Pages 2 0 R /OCProperties 7 0 R >>");
  EXPECT_EQ(copy.at(4, {"OC"}), "5 0 R");
  EXPECT_EQ(copy.at(7), "<< /OCGs [ 6 0 R 5 0 R ] /D << /OFF [ 5 0 R ] >> >>");

  // Given by reference, the properties are written under a number of their own, after the form.
  Copy with_form(pages_with({"/Annots [22 0 R]"})
                     .catalog("/OCProperties 20 0 R /AcroForm << /Fields [22 0 R] >>")
                     .object(20, "<< /OCGs [21 0 R] >>")
                     .object(21, "<< /Name (group) >>")
                     .object(22, "<< /OC 21 0 R >>"));
  EXPECT_EQ(with_form.at(1), "<< /Type /Catalog /Pages 2 0 R /AcroForm 7 0 R /OCProperties 8 0 R >>");
  EXPECT_EQ(with_form.at(8), "<< /OCGs [ 6 0 R ] >>");
}

TEST(PageCopier, RefusesWhatItCannotCopy) {
  // A form that cannot be read is left out, but unreadable optional content is an error. A tree
  // node that is its own parent is stopped by the limit on ancestors, and a destination that
  // contains its own name by the limit on nesting.
  const std::pair<PdfBuilder, std::string_view> cases[] = {
      {pages_with({""}).catalog("/AcroForm << /XFA [] >>"), "an XFA form cannot be copied"},
      {pages_with({""}).catalog("/AcroForm << /XFA null >>"), "(no error)"},
      {pages_with({""}).catalog("/AcroForm 20 0 R").object(20, "<< 1"), "(no error)"},
      {pages_with({""}).catalog("/OCProperties 20 0 R").object(20, "<< 1"), "PDF dictionary key expected"},
      {pages_with({"/X 20 0 R"}).object(20, "<< >> junk stream"), "object 20 0 has no end"},
      {pages_with({""}, "/Parent 2 0 R"), "a page has too many ancestors"},
      {pages_with({""}, "/Parent 20 0 R"), "a page's ancestor is not in the page tree"},
      {pages_with({"/Dest /a"}).catalog("/Dests << /a [<< /Dest /a >>] >>"), "PDF value nested too deeply"},
  };
  for (const auto& [source, error] : cases) EXPECT_EQ(error_of(copy_file(source.bytes())), error);
}

TEST(PageCopier, ChargesStreamsToWorkingMemory) {
  const Bytes source = PdfBuilder::one_page(std::string(100'000, ' ')).bytes();
  const auto copy_within = [&](std::uint64_t bytes) {
    return copy_file(source, {.context = {.limits = {.pool = std::make_shared<WorkingMemoryPool>(bytes)}}});
  };
  // The budgets are 8 and 15 times the size of the stream, so the test shows that memory is
  // charged without fixing the exact amount.
  EXPECT_FALSE(copy_within(800'000));
  EXPECT_OK(copy_within(1'500'000));
}

TEST(PageCrop, CentresTheAreaAndShrinksOneThatIsTooLarge) {
  struct Case {
    std::string page;
    CropArea area;
    std::string placement;
  };
  // An area is left, top, width and height as the page is displayed, and a size of 0 means up to
  // the far edge. In the first case the area starts at y 792 - 100 = 692 and must end up at (612 -
  // 100) / 2 = 256 and (792 - 100) / 2 = 346, hence the shift by 256 and -346. A width of 1224 is
  // scaled by 0.5 to fit 612. At a quarter turn, width and height change places, so 30 by 40
  // becomes 40 by 30.
  const Case cases[] = {
      {"", {0, 0, 100, 100}, "1 0 0 1 256 -346 cm\n0 692 100 100"},
      {"/MediaBox [612 792 0 0]", {0, 0, 100, 100}, "1 0 0 1 256 -346 cm\n0 692 100 100"},
      {"/MediaBox [10 10 622 802]", {12, 92}, "1 0 0 1 -16 36 cm\n22 10 600 700"},
      {"", {0, 0, 1224, 0}, "0.5 0 0 0.5 0 198 cm\n0 0 1224 792"},
      {"/Rotate 90", {10, 20, 30, 40}, "1 0 0 1 266 371 cm\n20 10 40 30"},
      {"/Rotate 180", {10, 20, 30, 40}, "1 0 0 1 -281 356 cm\n572 20 30 40"},
      {"/Rotate 270", {10, 20, 30, 40}, "1 0 0 1 -266 -371 cm\n552 752 40 30"},
  };
  for (const Case& c : cases) {
    Copy copy(pages_with({c.page + " /Contents 20 0 R"}).object(20, "[21 0 R]").stream(21, "", "n"),
              {.options = {c.area}});
    // The page's own stream stands between one that saves, moves and clips and one that restores.
    // The order in the array matters, not the numbers.
    EXPECT_EQ(copy.at(4, {"Contents"}), "[ 5 0 R 7 0 R 6 0 R ]");
    EXPECT_EQ(copy.data(5) + copy.data(7) + copy.data(6), "q\n" + c.placement + " re W n\nn\nQ\n");
    EXPECT_EQ(copy.at(4, {"MediaBox"}) + copy.at(4, {"CropBox"}), "[ 0 0 612 792 ][ 0 0 612 792 ]");
  }
}

TEST(PageCrop, PatternsFollowTheContentOnPagesAndInForms) {
  const auto source = [](std::string_view media_box) {
    return pages_with({"/Contents 20 0 R /Resources 21 0 R", "/Resources 21 0 R"}, media_box)
        .stream(20, "", "/Pattern cs /T scn 30 30 20 40 re f /S scn 50 30 20 20 re f /F Do")
        .object(21,
                "<< /XObject << /F 22 0 R >> /Pattern << /T 23 0 R /S << /PatternType 2 /Shading << "
                "/ShadingType 2 /ColorSpace /DeviceGray /Coords [50 0 70 0] /Function << /FunctionType 2 "
                "/Domain [0 1] /N 1 >> >> >> >> >>")
        .stream(22, "/Subtype /Form /BBox [0 0 99 99] /Resources 21 0 R",
                "/Pattern cs /T scn 50 50 20 20 re f")
        .stream(
            23,
            "/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 8 8] /XStep 8 /YStep 8 /Resources << >> "
            "/Matrix [2 0 0 2 1 3]",
            "0 0 4 4 re f");
  };
  const CopyRequest cropped{.options = {CropArea{20, 12}}};
  const PdfBuilder whole = source("/MediaBox [0 0 100 100]");
  // The area of 80 by 88 is centred at 10 6, which moves content by -10 and 6, just as a media box
  // that starts at 10 -6 does. A pattern's matrix is relative to the page or form that uses it,
  // not to the current cm, so the page's patterns must be moved separately. Those in the form move
  // with it and must not be moved again.
  EXPECT_TRUE(drawn_by_mutool(must(copy_file(whole.bytes(), cropped))) ==
              drawn_by_mutool(source("/MediaBox [10 -6 110 94]").bytes()));

  Copy copy(whole, cropped);
  EXPECT_EQ(copy.at(4, {"Resources"}), copy.at(5, {"Resources"}));
}

TEST(PageCrop, AnnotationsFollowTheContentOnce) {
  Copy copy(pages_with({"/Annots [20 0 R 20 0 R << /Rect [60 60 70 70] /F 4 >>]", "/Annots [22 0 R]"},
                       "/MediaBox [0 0 100 100]")
                .object(20, "<< /Rect 21 0 R /InkList [[1 81 2 82]] /L [1 /x] >>")
                .object(21, "[1 81 9 89]")
                .object(22, "20 0 R"),
            {.options = {CropArea{0, 0, 20, 20}}});
  // The area's corner goes from 0 80 to 40 40, a shift by 40 and -40. The annotation given
  // directly lies outside the area and gets 2 added to its flags. The other is listed twice and
  // also used by the second page, but must be moved once: 1 81 becomes 41 41. An /L that is not
  // made of numbers alone stays as it is.
  EXPECT_EQ(copy.at(4, {"Annots"}), "[ 8 0 R 8 0 R << /Rect [ 100 20 110 30 ] /F 6 >> ]");
  EXPECT_EQ(copy.at(8), "<< /Rect [ 41 41 49 49 ] /InkList [ [ 41 41 42 42 ] ] /L [ 1 /x ] >>");
}

}  // namespace
}  // namespace vexa::pdf
