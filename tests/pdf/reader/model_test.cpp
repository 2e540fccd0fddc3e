/*
 * Builds small PDFs in memory and checks two levels of reading. The page tree walk, collect_pages
 * with fetch_page and inherited_attribute, forgives damaged nodes, while the document model built
 * on the same tree refuses them. whole_model asks for everything, page content included, whereas
 * load_document_model without a scope leaves content unread. three_pages() is shared by the tree,
 * geometry and outline tests, so a change to it can move the page numbers expected in several of
 * them.
 */
#include "fixtures.h"
#include "pdf/reader/document_model.h"
#include "pdf/reader/file_header.h"

namespace vexa::pdf {
namespace {

using testing::ElementsAre;
using testing::Pair;

Result<DocumentModel> whole_model(const PdfBuilder& builder, const ReaderContext& context = {}) {
  return load_document_model(builder.bytes(), context, {}, ModelScope::everything);
}

// Pages 3, 4 and one without a number of its own, under nodes that also name their ancestors.
PdfBuilder three_pages() {
  // Object 2 lists itself and object 5 lists page 3 again; both repeats must be skipped. Object 5
  // calls itself a page but has /Kids and serves as a node. No object 99 exists, so that /CropBox
  // reads as null, and object 7 supplies 50 to the boxes. The page written inline gets number 9,
  // one above the highest in use.
  return PdfBuilder()
      .object(2,
              "<< /Type /Pages /Kids [3 0 R 5 0 R 2 0 R] /MediaBox [10 10 605 852] /Rotate -90 /Resources 8 "
              "0 R >>")
      .object(3, "<< /Type 6 0 R /MediaBox null /CropBox 99 0 R /TrimBox [1 2 3 7 0 R] /ArtBox [1] >>")
      .object(4, "<< /Type /Page /MediaBox [1 1 7 0 R 7 0 R] /Rotate 450 /Resources << /Own 1 >> >>")
      .object(
          5, "<< /Type /Page /CropBox [0 0 9 9] /Kids [4 0 R 3 0 R << /Type /Page /MediaBox [0 0 5 6] >>] >>")
      .object(6, "/Page")
      .object(7, "50")
      .object(8, "<< /Shared 1 >>");
}

TEST(PageTree, ListsEachPageOnceWithWhatItInherits) {
  auto document = three_pages().open();
  const PageCollection pages = must(collect_pages(document));
  EXPECT_THAT(pages.page_ids, ElementsAre(ObjectId{3}, ObjectId{4}, ObjectId{9}));
  // A node keeps the entries its pages can inherit, without /Type and /Kids; a page is entered
  // with no value.
  EXPECT_EQ(pages.nodes.at({5}), parse_value("<< /CropBox [0 0 9 9] >>"));
  EXPECT_EQ(pages.nodes.at({3}), std::nullopt);
  const auto attribute = [&](std::size_t index, std::string_view key) {
    return must(inherited_attribute(document, pages, index, must(fetch_page(document, pages, index)), key));
  };
  EXPECT_EQ(attribute(1, "Resources"), parse_value("<< /Own 1 >>"));
  EXPECT_EQ(attribute(2, "Resources"), parse_value("<< /Shared 1 >>"));
  EXPECT_EQ(attribute(2, "MediaBox"), parse_value("[0 0 5 6]"));
  EXPECT_TRUE(attribute(0, "CropBox").is_null());
  EXPECT_FALSE(fetch_page(document, pages, 3));
}

TEST(Model, HoldsTheGeometryOfTheSamePages) {
  const DocumentModel model = must(load_document_model(three_pages().bytes()));
  const Rect crop{0, 0, 9, 9};
  EXPECT_EQ(model.version, "1.7");
  // From the inherited [10 10 605 852]: 605 - 10 by 852 - 10.
  EXPECT_EQ(model.page_size, (PageSize{595, 842}));
  EXPECT_THAT(model.page_geometry,
              ElementsAre(Pair(1, PageMedia{{595, 842}}), Pair(2, PageMedia{{49, 49}, crop}),
                          Pair(3, PageMedia{{5, 6}, crop})));
  // Page 1 only inherits its offset box and page 3 has its origin at 0 0, so neither appears here.
  EXPECT_THAT(model.media_boxes, ElementsAre(Pair(2, Rect{1, 1, 50, 50})));
  EXPECT_THAT(model.extra_boxes, ElementsAre(Pair(1, ExtraBoxes{.trim_box = Rect{1, 2, 3, 50}})));
  // -90 + 360 = 270, and 450 - 360 = 90 for the next page.
  EXPECT_EQ(model.pages.at(0).rotation, 270);
  EXPECT_EQ(model.pages.at(1).rotation, 90);
}

TEST(Model, RefusesATreeThatTheWalkForgives) {
  // The number is how many pages the walk still finds. The first two nodes count as pages despite
  // a wrong /Type; the other four yield none. The model fails alike on all six.
  const std::pair<const char*, std::size_t> cases[] = {{"<< /Type /Catalog /Contents 4 0 R >>", 1},
                                                       {"<< /Type (Page) /MediaBox [0 0 1 1] >>", 1},
                                                       {"<< /Type /Pages >>", 0},
                                                       {"<< /Kids 5 >>", 0},
                                                       {"<< /Unreadable", 0},
                                                       {"null", 0}};
  for (const auto& [node, page_count] : cases) {
    auto document = PdfBuilder::one_page("").object(3, node).open();
    const PageCollection pages = must(collect_pages(document));
    EXPECT_EQ(pages.page_ids.size(), page_count) << node;
    EXPECT_EQ(error_of(read_document_model(document, pages)), "Invalid PDF object graph") << node;
  }
}

// A node without /Type is a list of pages when it has /Kids, and a page otherwise.
TEST(Model, TakesANodeWithoutTypeForWhatItHolds) {
  const PdfBuilder builder = PdfBuilder()
                                 .object(2, "<< /Kids [3 0 R 5 0 R] /MediaBox [0 0 100 200] >>")
                                 .object(3, "<< /Parent 2 0 R >>")
                                 .object(4, PdfBuilder::stream_text("", "BT (six) Tj ET"))
                                 .object(5, "<< /Parent 2 0 R /Kids [6 0 R] /Rotate 90 >>")
                                 .object(6, "<< /Parent 5 0 R /Contents 4 0 R >>");
  auto document = builder.open();
  EXPECT_THAT(must(collect_pages(document)).page_ids, ElementsAre(ObjectId{3}, ObjectId{6}));
  const DocumentModel model = must(whole_model(builder));
  ASSERT_EQ(model.pages.size(), 2);
  // Taken from node 5, while the size comes from node 2, one level higher, and is given before
  // rotation.
  EXPECT_EQ(model.pages[1].rotation, 90);
  EXPECT_EQ(model.pages[1].text, "six");
  EXPECT_THAT(model.page_geometry,
              ElementsAre(Pair(1, PageMedia{{100, 200}}), Pair(2, PageMedia{{100, 200}})));
}

// A /Rotate is read as a real number, and a box or /Rotate that cannot be read leaves the inherited one.
TEST(Model, ReadsTheGeometryThatPagesAreDrawnWith) {
  // 1e30 is held to the largest 32-bit integer, and 2147483647 - 5965232 * 360 = 127. Boxes with
  // three or five items, or with a name among them, are refused whole, yet a sound /CropBox next
  // to one still counts.
  const std::tuple<const char*, std::int32_t, PageMedia> cases[] = {
      {"/Rotate 90.0", 90, {{100, 200}}},
      {"/Rotate 9e1", 90, {{100, 200}}},
      {"/Rotate -90.5", 270, {{100, 200}}},
      {"/Rotate 1e30", 127, {{100, 200}}},
      {"/Rotate /Ninety", 180, {{100, 200}}},
      {"/MediaBox [0 0 612]", 180, {{100, 200}}},
      {"/MediaBox [0 0 612 /A] /CropBox [0 0 1]", 180, {{100, 200}}},
      {"/MediaBox [0 0 612 792 9] /CropBox [0 0 5 5]", 180, {{100, 200}, Rect{0, 0, 5, 5}}}};
  for (const auto& [entries, rotation, media] : cases) {
    const PdfBuilder builder =
        PdfBuilder::one_page("", entries)
            .object(2, "<< /Type /Pages /Kids [3 0 R] /MediaBox [0 0 100 200] /Rotate 180 >>");
    const DocumentModel model = must(load_document_model(builder.bytes()));
    EXPECT_EQ(model.pages.at(0).rotation, rotation) << entries;
    EXPECT_THAT(model.page_geometry, ElementsAre(Pair(1, media))) << entries;
    EXPECT_TRUE(model.media_boxes.empty()) << entries;
  }
}

TEST(Model, ReadsContentOnlyWhenAskedForEverything) {
  // The 400 operators of the long page exceed 200 steps, while the structure alone stays within
  // them, so only a load that reads content fails.
  const ReaderContext few_steps{{.parser_steps = 200}};
  const PdfBuilder long_page = PdfBuilder::one_page(repeat("q Q ", 200));
  const PdfBuilder broken_page = PdfBuilder::one_page(")");
  EXPECT_OK(load_document_model(long_page.bytes(), few_steps));
  EXPECT_OK(load_document_model(broken_page.bytes()));
  EXPECT_EQ(error_of(whole_model(long_page, few_steps)), parser_steps_exceeded);
  EXPECT_EQ(error_of(whole_model(broken_page)), "Invalid PDF object graph");
}

TEST(Model, HoldsTheDocumentsMetadata) {
  // The last /Title wins for model.title, while info keeps both in file order and drops /Count,
  // which is no string. <FEFF0416> is UTF-16 for Ж, and octal 200 is the bullet in PDFDocEncoding.
  const DocumentModel model = must(
      whole_model(PdfBuilder::one_page("BT (Hello) Tj ET")
                      .catalog("/MarkInfo << /Marked true >> /Metadata 4 0 R")
                      .object(5, "<< /Title (Old) /Count 3 /My#20Key 6 0 R /Author (A) /Title <FEFF0416> >>")
                      .object(6, "(\\200)")
                      .trailer("/Info 5 0 R /ID [1 <FEDC>]")));
  EXPECT_EQ(model.pages.at(0).text, "Hello");
  EXPECT_EQ(model.title, "Ж");
  EXPECT_EQ(model.author, "A");
  EXPECT_THAT(model.info, ElementsAre(Pair("Title", "Old"), Pair("My Key", "•"), Pair("Author", "A"),
                                      Pair("Title", "Ж")));
  // An identifier that is no string becomes 32 zeros, but id_array keeps it as written.
  EXPECT_EQ(model.file_id0, repeat("0", 32));
  EXPECT_EQ(model.file_id1, "fedc");
  EXPECT_EQ(model.id_array, to_bytes("[ 1 (\xFE\xDC) ]"));
  EXPECT_TRUE(model.marked && model.has_metadata && !model.linearized);

  const DocumentModel bare =
      must(whole_model(PdfBuilder().catalog("/Metadata 2 0 R /MarkInfo << /Marked (true) >>")));
  EXPECT_FALSE(bare.marked || bare.has_metadata);
}

TEST(Model, KnowsALinearizedFileByItsTrueLength) {
  // The text is 9 + 40 = 49 bytes, as /L says. Bytes before the header do not count, but one more
  // at the end breaks the match.
  const std::string file = "%PDF-1.4\n1 0 obj << /Linearized 1 /L 49 >> endobj";
  PdfBudget budget;
  EXPECT_TRUE(is_linearized(as_bytes("junk" + file), budget));
  EXPECT_FALSE(is_linearized(as_bytes(file + "\n"), budget));
}

TEST(PageLabels, ComeInTreeOrderWithoutTheMalformed) {
  const DocumentModel model = must(whole_model(
      PdfBuilder()
          .catalog("/PageLabels 5 0 R")
          .object(5,
                  "<< /Kids [6 0 R 5 0 R << /Nums [2 null 7] >>] /Nums [10 << /P (A-) /S /D /St +005 >>] >>")
          .object(6, "<< /Nums [0 << /S /r /St -3 >> 3.0 << >> 4 << /S (D) >>] >>")));
  // A node's own /Nums come before its /Kids, so the keys run 10, 0, 4, 2, each shown plus one and
  // not sorted. The key 3.0, the 7 without a value and the loop back to object 5 are left out. A
  // null label still counts, and a start of -3 becomes 1.
  EXPECT_THAT(model.page_labels, ElementsAre(PageLabelEntry{"11", "5", "A-", "DecimalArabicNumerals"},
                                             PageLabelEntry{"1", "1", "", "LowercaseRomanNumerals"},
                                             PageLabelEntry{"5", "1", "", "NoNumber"},
                                             PageLabelEntry{"3", "1", "", "NoNumber"}));
}

TEST(Outline, ListsChildrenAfterTheirParentAndEachItemOnce) {
  // Object 11 has no /Title and is not listed, but its child and its /Next are. The last item
  // points back to the first, which must not start a second round.
  const PdfBuilder builder =
      three_pages()
          .catalog("/Outlines << /First 10 0 R >>")
          .object(10, "<< /Title (a) /Next 11 0 R /First << /Title (b) >> >>")
          .object(11, "<< /Next << /Title (d) /Next 10 0 R >> /First << /Title (c) >> >>");
  EXPECT_THAT(must(whole_model(builder)).outline,
              ElementsAre(OutlineEntry{"a", "1", "0"}, OutlineEntry{"b", "2", "0"},
                          OutlineEntry{"c", "2", "0"}, OutlineEntry{"d", "1", "0"}));

  // Whichever read a limit cuts short, no partial model comes of it.
  for (std::uint64_t steps = 1; steps < 200; ++steps) {
    const Result<DocumentModel> model = whole_model(builder, {{.parser_steps = steps}});
    EXPECT_TRUE(model ? model->outline.size() == 4 : model.error().message == parser_steps_exceeded) << steps;
  }
}

TEST(Outline, LeadsToPages) {
  // Page 0 means that no page was found. A number counts from 0, and 1.5 rounds up to 2, the third
  // page. The generation in 4 7 R is ignored. A view with wrong operands or a destination in
  // another file leads nowhere.
  const std::pair<const char*, const char*> cases[] = {{"/Dest [4 7 R /XYZ null 792 7 0 R]", "2"},
                                                       {"/Dest [1.5 /Fit]", "3"},
                                                       {"/Dest [3 /Fit]", "0"},
                                                       {"/Dest [4 0 R Fit]", "0"},
                                                       {"/Dest [4 0 R /XYZ (a) 0 0]", "0"},
                                                       {"/Dest [4 0 R /FitR 1 2 3 4 5]", "0"},
                                                       {"/Dest /tr#65e", "1"},
                                                       {"/Dest (unknown)", "0"},
                                                       {"/A << /S /GoTo /D (both) >>", "3"},
                                                       {"/A << /S /GoToR /D [0 /Fit] >>", "0"}};
  for (const auto& [target, page] : cases) {
    // The /Dests dictionary is preferred to the name tree, so both gives index 2, and the first of
    // two equal names wins, so tree gives index 0.
    const std::string entries = fmt::format(
        "/Outlines << /First << /Title (t) {} >> >> /Dests << /both [2] >> "
        "/Names << /Dests << /Names [(both) [1] (tree) << /D [0] >> (tree) [1]] >> >>",
        target);
    EXPECT_EQ(must(whole_model(three_pages().catalog(entries))).outline.at(0).page, page) << target;
  }
}

}  // namespace
}  // namespace vexa::pdf
