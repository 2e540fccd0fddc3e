/*
 * Copies pages with form fields, opens the copy again and compares its objects as text. Fields
 * whose names clash must be renamed, resource names must change together with the appearance
 * strings that use them, and a page that is copied twice needs fields and reset actions of its
 * own. The expected object numbers follow the order in which the copier meets references, so a
 * change of that order shows up here even when the copy is still sound.
 */
#include "copy_fixture.h"
#include "pdf/copy/appearance_string.h"

namespace vexa::pdf {
namespace {

using namespace test;

TEST(AcroForm, KeepsTheFieldsOfCopiedPagesUnderUniqueNames) {
  const PdfBuilder source =
      pages_with({"/Annots [20 0 R 21 0 R]", "/Annots [22 0 R 23 0 R]", ""})
          .catalog("/AcroForm << /Fields [20 0 R 20 0 R 23 0 R 24 0 R] /NeedAppearances true /SigFlags 3 >>")
          .object(20, "<< /T (a) >>")
          .object(21, "<< /P 10 0 R >>")
          .object(22, "<< /P 11 0 R >>")
          .object(23, "<< /T (a+1) >>")
          .object(24, "<< /T (a) /Kids [21 0 R << /T (direct) >> 22 0 R] >>");
  Copy copy(source, {PageSelection{0, 1}});
  EXPECT_EQ(copy.at(1, {"AcroForm"}), "9 0 R");
  // Field 20 is listed twice but kept once, and 23 goes with the second page, which is not
  // selected.
  EXPECT_EQ(copy.at(9), "<< /Fields [ 5 0 R 7 0 R ] /NeedAppearances true >>");
  EXPECT_EQ(copy.at(5), "<< /T (a) >>");
  // Both a and a+1 count as taken, the latter by a field that is not copied, hence a+2. The kid
  // given directly is dropped, while 22 stays without its page, so its /P becomes null.
  EXPECT_EQ(copy.at(7), "<< /T (a+2) /Kids [ 6 0 R 8 0 R ] >>");
  EXPECT_EQ(copy.at(8), "<< /P null >>");

  EXPECT_EQ(Copy(source, {PageSelection{2, 3}}).at(1), "<< /Type /Catalog /Pages 2 0 R >>");
}

TEST(AcroForm, WalksAtMost128LevelsOfKidsAndEndsCycles) {
  // Without /Parent only the widget is copied with the page, and the test for copied kids walks down to it.
  // With it the whole chain is copied, and giving the fields their appearance walks down instead.
  for (const bool with_parents : {false, true}) {
    for (const int levels : {128, 129}) {
      PdfBuilder source = pages_with({fmt::format("/Annots [{} 0 R]", 20 + levels)})
                              .catalog("/AcroForm << /Fields [19 0 R 20 0 R] /DA (0 g) >>")
                              .object(19, "<< /Kids [19 0 R] >>");
      // Field 20 heads a chain in which each object is the only kid of the one before, down to the
      // widget, 20 + levels. Field 19 is its own kid, which must end the walk and not run into the
      // limit.
      for (int n = 20; n <= 20 + levels; ++n) {
        const std::string kids = n < 20 + levels ? fmt::format("/Kids [{} 0 R]", n + 1) : "";
        const std::string parent = with_parents && n > 20 ? fmt::format("/Parent {} 0 R", n - 1) : "";
        source.object(n, fmt::format("<< {} {} >>", kids, parent));
      }
      EXPECT_EQ(error_of(copy_file(source.bytes())),
                levels == 128 ? "(no error)" : "form fields nested too deeply");
    }
  }
}

TEST(AcroForm, ListsOnlyFieldsGivenByReference) {
  Copy copy(pages_with({"/Annots [20 0 R 21 0 R]"})
                .catalog("/AcroForm << /Fields [<< /T (direct) /Kids [20 0 R 22 0 R] >> 21 0 R] >>")
                .object(20, "<< /T (a) >>")
                .object(21, "<< /T (b) /Kids [<< /T (c) >>] >>")
                .object(22, "<< /T (d) >>"));
  // The first field stands directly in the array and is not listed, although its kid 20 is on the
  // page. Its other kid is still written, as object 7.
  EXPECT_EQ(copy.at(1, {"AcroForm", "Fields"}), "[ 6 0 R ]");
  // The kid that leads nowhere stays, as it would leave the field without kids.
  EXPECT_EQ(copy.at(6), "<< /T (b) /Kids [ << /T (c) >> ] >>");
  EXPECT_EQ(copy.at(7), "<< /T (d) >>");
}

TEST(FormDefaults, ClashingResourcesAreRenamedInAppearanceStrings) {
  Copy copy(pages_with({"/Annots [20 0 R 21 0 R 22 0 R 23 0 R]"})
                .catalog("/AcroForm << /Fields [20 0 R 21 0 R] /DA (/F 9 Tf) /DR << /ProcSet [/PDF] "
                         "/Font << /F 30 0 R /G 30 0 R /A#20B 1 >> /ProcSet 0 "
                         "/Font << /F 31 0 R /G 30 0 R /F_1 2 /A#20B 3 >> >> >>")
                .object(20, "<< /Kids [22 0 R 23 0 R] >>")
                .object(21, "<< /DA (/F 1 Tf) /DR << /Font << /F 30 0 R >> >> >>")
                .object(22, "<< /DA (/G 2 Tf /A#20B 3 Tf) >>")
                .object(23, "<< >>")
                .object(30, "<< /N 1 >>")
                .object(31, "<< /N 2 >>"));
  // The second /Font gives F another object than the first. F_1 is already in use, so it becomes
  // F_2, while G means the same in both and keeps its name.
  EXPECT_EQ(copy.at(1, {"AcroForm", "DR"}),
            "<< /ProcSet [ /PDF ] /Font << /F 9 0 R /G 9 0 R /A#20B 1 /F_2 11 0 R /F_1 2 /A#20B_1 3 >> >>");
  EXPECT_EQ(copy.at(1, {"AcroForm", "DA"}), "(/F_2 9 Tf)");
  // Field 20 has no /DA and gets the form's, with the new name. Field 21 keeps /F, since its own
  // /DR gives that name to object 30, which is what /F means in the merged resources.
  EXPECT_EQ(copy.at(5, {"DA"}), "(/F_2 9 Tf)");
  EXPECT_EQ(copy.at(6, {"DA"}), "(/F 1 Tf)");
  EXPECT_EQ(copy.at(7, {"DA"}), "(/G 2 Tf /A#20B_1 3 Tf)");
  EXPECT_EQ(copy.at(8), "<< >>");
}

TEST(FormDefaults, ValuesThatAreNoDictionaryOrStringAreCopiedAsTheyStand) {
  Copy copy(pages_with({"/Annots [20 0 R]"})
                .catalog("/AcroForm << /Fields [20 0 R] /DA [30 0 R] /DR << /Font [1] /X [2] /X [3] "
                         "/Font << /F 30 0 R >> >> >>")
                .object(20, "<< >>")
                .object(30, "<< /N 1 >>"));
  // A /Font that is no dictionary gives way to the later one that is, and of the two /X arrays the
  // first is kept.
  EXPECT_EQ(copy.at(6), "<< /Fields [ 5 0 R ] /DR << /Font << /F 7 0 R >> /X [ 2 ] >> /DA [ 7 0 R ] >>");
  EXPECT_EQ(copy.at(5), "<< /DA [ 7 0 R ] >>");
}

TEST(FormDefaults, OnlyTheOperandThatNamesAResourceIsRenamed) {
  const ResourceRenames renames{{"Font", {{"a", "f"}}},
                                {"ExtGState", {{"a", "g"}}},
                                {"ColorSpace", {{"a", "c"}}},
                                {"Pattern", {{"a", "\xC3\xA9"}}}};
  // The operator decides which table applies: gs looks in ExtGState, scn in Pattern. /#61 is
  // another spelling of /a and is renamed, while comments and spacing stay as they are. In the
  // second case nothing changes: Tf lacks its size, the operand of gs is a string or an unlisted
  // name, and Do has no table.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/#61  0 Tf%/a gs\n/a gs/a CS /a cs 1 /a scn ", "/f  0 Tf%/a gs\n/g gs/c CS /c cs 1 /#C3#A9 scn "},
      {"Tf /a Tf (/a) gs /b gs /a Do", "Tf /a Tf (/a) gs /b gs /a Do"},
      {"/a gs Tf", "/g gs Tf"},
      {"/a 1 Tf (", "unterminated PDF string"},
  };
  for (const auto& [appearance, expected] : cases) {
    PdfBudget budget;
    const Result<Bytes> renamed = rename_appearance_resources(as_bytes(appearance), renames, budget);
    EXPECT_EQ(renamed ? as_text(*renamed) : renamed.error().message, expected);
  }
}

TEST(DuplicatePage, GetsItsOwnAnnotationsButSharesWidgetsWithoutAForm) {
  Copy copy(pages_with({"/Annots 22 0 R"})
                .object(20, "<< /Subtype /Widget /P 10 0 R >>")
                .object(21, "<< /P 10 0 R /Dest [10 0 R] >>")
                .object(22, "[20 0 R 21 0 R << /P 10 0 R >>]"),
            {.repeat_first_page = true});
  EXPECT_EQ(copy.at(2, {"Kids"}), "[ 4 0 R 5 0 R ]");
  EXPECT_EQ(copy.at(6), "[ 7 0 R 8 0 R << /P 4 0 R >> ]");
  EXPECT_EQ(copy.at(5, {"Annots"}), "[ 7 0 R 9 0 R << /P 5 0 R >> ]");
  // /P follows the page that holds the annotation, but the destination still leads to the first
  // copy of the page.
  EXPECT_EQ(copy.at(9), "<< /P 5 0 R /Dest [ 4 0 R ] >>");
}

TEST(DuplicatePage, GetsItsOwnFieldsAndResetsThose) {
  Copy copy(pages_with({"/Annots [20 0 R 22 0 R << /A 24 0 R >>]"})
                .catalog("/AcroForm << /Fields [21 0 R] >>")
                .object(20, "<< /Subtype /Widget /T (b) /Parent 21 0 R /P 10 0 R >>")
                .object(21, "<< /T (a) /Kids [20 0 R 23 0 R] >>")
                .object(22, "<< /AA << /U 24 0 R /D << /S /SubmitForm /Fields [(a)] >> >> >>")
                .object(23, "<< /T (c) /Parent 21 0 R >>")
                .object(24, "<< /S /ResetForm /Fields [21 0 R (a.b) (a.c)] /Next 24 0 R >>"),
            {.repeat_first_page = true});
  EXPECT_EQ(copy.at(1, {"AcroForm", "Fields"}), "[ 9 0 R 13 0 R ]");
  EXPECT_EQ(copy.at(12), "<< /Subtype /Widget /T (b) /Parent 13 0 R /P 5 0 R >>");
  // Field c has no widget on the page, so the second field a has b as its only kid.
  EXPECT_EQ(copy.at(13), "<< /T (a+1) /Kids [ 12 0 R ] >>");

  // In the second page's reset action, the field and a.b are turned to their duplicates, while a.c
  // stays, as c has none. The changed action is written in place where it was referred to, and its
  // /Next leads to the original, object 8. The /SubmitForm action keeps its names.
  const std::string action = "<< /S /ResetForm /Fields [ 13 0 R (a+1.b) (a.c) ] /Next 8 0 R >>";
  EXPECT_EQ(copy.at(5, {"Annots"}), "[ 12 0 R 14 0 R << /A " + action + " >> ]");
  EXPECT_EQ(copy.at(14, {"AA", "U"}), action);
  EXPECT_EQ(copy.at(14, {"AA", "D", "Fields"}), "[ (a) ]");
  EXPECT_EQ(copy.at(8, {"Fields"}), "[ 9 0 R (a.b) (a.c) ]");
}

}  // namespace
}  // namespace vexa::pdf
