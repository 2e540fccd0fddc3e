/*
 * Checks how recognised text is laid invisibly over a page image and how pages are replaced or
 * written. A font is first built from the characters of the text, which numbers them; the layer
 * writer then uses those numbers and widths to place each word from tab-separated rows in pixels.
 * Further tests replace an existing page by an image, with its boxes turned upright, and write
 * whole files that contain an image, a layer and a font for each page. Expected numbers are exact,
 * so a change in rounding or in the order of operators shows up here.
 */
#include "base/utf8.h"
#include "ocr/text_layer/page_image.h"
#include "ocr/text_layer/text_only_pdf.h"
#include "pdf/edit/load_document.h"
#include "support/pdf_builder.h"
#include "support/results.h"

namespace vexa::ocr {
namespace {

using pdf::EditableDocument;
using pdf::ObjectId;
using test::error_of;
using test::must;
using test::parse_value;
using testing::HasSubstr;

// Returns a copy of the bytes, so the string does not depend on the document.
std::string data_of(const EditableDocument& document, const pdf::PdfObject& reference) {
  return std::string(as_text(document.find_stream(reference)->stream->view()));
}

TEST(TextLayerFont, NumbersCharactersByCodePointAndMapsThemBothWays) {
  EditableDocument document;
  // Repeats count once and a space is added although the text has none. Sorted by code point, the
  // characters are space, H, i, U+4E00 and U+1F600, numbered 1 to 5.
  const TextLayerFont font = must(build_text_layer_font(document, "\U0001F600iH\u4E00i"));
  const pdf::PdfObject& type0 = document.resolve_or_null(font.font_id);
  const pdf::PdfObject& descendant = document.resolve_or_null(type0.get("DescendantFonts").as_array()->at(0));

  EXPECT_EQ(font.characters.at(U' ').width, 317.87109375);
  // The width keeps its fraction in font.characters, but /W holds whole numbers, with 317.87 cut
  // to 317. The list starts at CID 1.
  EXPECT_EQ(descendant.get("W"), parse_value("[1 [317 751 277 600 1042]]"));
  // Two bytes for each CID, high byte first, starting with the unused CID 0. U+4E00 maps to glyph
  // 0, as the font has no shape for it, yet it keeps a CID and a Unicode entry so that it can
  // still be copied and searched.
  EXPECT_EQ(to_bytes(data_of(document, descendant.get("CIDToGIDMap"))),
            (Bytes{0, 0, 0, 3, 0, 43, 0, 76, 0, 0, 0x16, 0xD6}));
  // Values are UTF-16, so U+1F600 is written as the surrogate pair D83D DE00.
  EXPECT_THAT(data_of(document, type0.get("ToUnicode")),
              HasSubstr("5 beginbfchar\n<0001> <0020>\n<0002> <0048>\n<0003> <0069>\n<0004> <4E00>\n"
                        "<0005> <D83DDE00>\nendbfchar\nendcmap\n"));
}

TEST(TextLayerFont, HoldsAsManyCharactersAsThereAreCids) {
  std::string text;
  // With the added space these make 65,534 characters, the most that is accepted. The extra letter
  // below is one too many.
  for (char32_t offset = 0; offset < 65'533; ++offset) append_utf8(text, 0x20000 + offset);
  EditableDocument document;
  EXPECT_EQ(error_of(build_text_layer_font(document, text + "a")), "PDF OCR character limit exceeded");
  // The limit must be checked before anything is added, so that a refusal leaves the document as
  // it was.
  EXPECT_TRUE(document.objects().empty());

  const TextLayerFont font = must(build_text_layer_font(document, text));
  const std::string cmap = data_of(document, document.resolve_or_null(font.font_id).get("ToUnicode"));
  // A bfchar block may hold at most 100 entries, so the second starts at CID 101, or 0x65.
  EXPECT_THAT(cmap, HasSubstr("endbfchar\n100 beginbfchar\n<0065> "));
  // After 655 full blocks, 34 entries remain, from 0xFFDD to 0xFFFE.
  EXPECT_THAT(cmap, HasSubstr("endbfchar\n34 beginbfchar\n<FFDD> "));
}

// The image height of 3300 pixels at 300 dpi is 792 points, the height of the unrotated page. The
// font knows only the space, H, i and the combining mark U+0308.
Result<std::string> layer_of(std::string tsv, int rotation = 0) {
  EditableDocument document;
  const TextLayerFont font = must(build_text_layer_font(document, "Hi\u0308"));
  const Bytes layer = TRY(
      write_page_text_layer(font.characters, "F", {std::move(tsv), 3300, 300}, {{0, 0, 612, 792}, rotation}));
  return std::string(as_text(layer));
}

// Makes a row of level 5, the level of words. The box gives left, top, width and height in pixels
// from the top left corner.
std::string word(std::string_view text, int line = 1, std::string_view box = "300\t600\t150\t50") {
  return fmt::format("5\t1\t1\t1\t{}\t1\t{}\t96.5\t{}\n", line, box, text);
}

TEST(InvisibleText, StretchesEachWordOverItsBox) {
  // At 300 dpi the box is 36 by 12 points, so the font size is 12. Its bottom edge, at 650 pixels
  // or 156 points, gives 792 - 156 = 636. The word is 12.357 points wide by itself, and 36 /
  // 12.357 gives the 291.3 percent. The closing 0001 is a space, which is left out of that width.
  const std::string shown =
      "/F 12.00000 Tf\n291.32290 Tz\n1 0 0 1 72.00000 636.00000 Tm\n<000200030001> Tj\n";
  // None of these rows may produce output: a heading, a row of another level that does have text,
  // and a word that is blank.
  const std::string no_words = "level\ttext\n4\t1\t1\t1\t9\t0\t0\t0\t9\t9\t-1\tHi\n" + word(" ", 9);
  EXPECT_EQ(must(layer_of(no_words)), "q\nBT\n3 Tr\nET\nQ\n");
  // Words of one line share a text object, and a new line starts another. The skipped rows do not
  // break the line. The question mark is not in the font, but its box has no width, so it is
  // dropped before that matters.
  EXPECT_EQ(must(layer_of(word("Hi") + no_words + word("Hi") + word("?", 2, "1\t1\t0\t9") + word("Hi", 2))),
            "q\nBT\n3 Tr\n" + shown + shown + "ET\nBT\n" + shown + "ET\nQ\n");

  // The upright position (72, 636) is turned with the page. At 90 degrees it becomes (612 - 636,
  // 72), which is negative because the image is taller than the turned page; at 180 it is (612 -
  // 72, 792 - 636), and at 270 it is (636, 792 - 72).
  EXPECT_THAT(must(layer_of(word("Hi"), 90)), HasSubstr("\n0 1 -1 0 -24.00000 72.00000 Tm\n"));
  EXPECT_THAT(must(layer_of(word("Hi"), 180)), HasSubstr("\n-1 0 0 -1 540.00000 156.00000 Tm\n"));
  EXPECT_THAT(must(layer_of(word("Hi"), 270)), HasSubstr("\n0 -1 1 0 636.00000 720.00000 Tm\n"));
  // A combining mark alone has no width to stretch, so the scale stays at 100 instead of being
  // divided by zero.
  EXPECT_THAT(must(layer_of(word("\u0308"))), HasSubstr("\n100.00000 Tz\n"));

  // Coordinates are checked even though this box has no width and would otherwise be skipped.
  EXPECT_EQ(error_of(layer_of(word("Hi", 1, "1\tabc\t0\t1"))), "Invalid OCR word coordinates");
  EXPECT_EQ(error_of(layer_of(word("Ho"))), "OCR text and layout disagree");
}

TEST(PageReplacement, TurnsTheBoxesUprightAndLeavesOnlyTheImage) {
  // The inherited entries may be left out and are then empty.
  struct Case {
    std::string_view entries, media_box, crop_box, inherited;
  };
  // Crop boxes are put in order, cut to the media box, and dropped if they do not meet it.
  // Rotation counts modulo 360, so 450 acts as 90 and swaps width and height about the same lower
  // left corner. There the crop's lower edge, 2 above the page's, becomes a left edge at 10 + 2 =
  // 12, and its right edge, 3 from the page's, a lower edge at 20 + 3 = 23. A rotation that is not
  // a number gives way to the inherited one.
  for (const auto& [entries, media_box, crop_box, inherited] : std::initializer_list<Case>{
           {"", "[10 20 110 220]", "[10 20 110 220]"},
           {"/CropBox [500 100 15 0]", "[10 20 110 220]", "[15 20 110 100]"},
           {"/CropBox [0 0 5 5]", "[10 20 110 220]", "[10 20 110 220]"},
           {"/CropBox [11 22 107 216] /Rotate 450", "[10 20 210 120]", "[12 23 206 119]"},
           {"/CropBox [11 22 107 216] /Rotate 180", "[10 20 110 220]", "[13 24 109 218]"},
           {"/CropBox [11 22 107 216] /Rotate -90.0", "[10 20 210 120]", "[14 21 208 117]"},
           {"/Rotate /x", "[10 20 210 120]", "[10 20 210 120]", "/Rotate 90"}}) {
    SCOPED_TRACE(entries);
    const Bytes file =
        test::PdfBuilder::one_page("", fmt::format("/Annots [] /AA <<>> {}", entries))
            .object(2, fmt::format("<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 100 100] {} >>",
                                   inherited))
            .bytes();
    EditableDocument document = must(pdf::load_editable_document(file));
    const Image raster{{2, 1}, PixelLayout::rgba, {200, 100, 0, 128, 1, 2, 3, 0}};
    // The box passed in is the one that counts, not the inherited /MediaBox of 100 by 100.
    const ReplacedPage replaced =
        must(replace_page_with_image(document, {3}, raster.view(), {10, 20, 110, 220}));

    const pdf::PdfObject& page = document.resolve_or_null(ObjectId{3});
    EXPECT_EQ(page.get("MediaBox"), parse_value(media_box));
    EXPECT_EQ(page.get("CropBox"), parse_value(crop_box));
    // Written out as 0 on the page itself, which also overrides an inherited rotation.
    EXPECT_EQ(page.get("Rotate"), parse_value("0"));
    EXPECT_TRUE(page.get("Annots").is_null() && page.get("AA").is_null());
    EXPECT_EQ(replaced.media_box, page.get("MediaBox").as_rectangle());
    // An image fills the unit square, so the matrix scales it to the box and moves it to the
    // corner. The casts keep decimals out of the expected text.
    EXPECT_EQ(data_of(document, page.get("Contents")),
              fmt::format("q {} 0 0 {} 10 20 cm /OCRPage Do Q\n", int(replaced.media_box.width()),
                          int(replaced.media_box.height())));
    // The image is laid over white: 200 at alpha 128 gives 100.4 + 127 = 227, and a fully clear
    // pixel turns white whatever its color.
    EXPECT_EQ(to_bytes(data_of(document, replaced.image)), (Bytes{227, 177, 127, 255, 255, 255}));
  }
}

TEST(TextOnlyPdf, KeepsToItsBudgetWhileItGrowsAndWhenItIsWritten) {
  const Image image = Image::blank({60, 30}, PixelLayout::gray);
  // The first limit holds while pages are added, the second for the finished file. Either failure
  // comes back as the result.
  const auto write = [&](std::uint64_t while_growing, std::uint64_t when_written) -> Result<Bytes> {
    TextOnlyPdf file(true, while_growing, {});
    TRY(file.add_page(image.view(), "Hi", {word("Hi"), 30, 300}));
    return std::move(file).finish(when_written);
  };
  const std::size_t size = must(write(unlimited, unlimited)).size();
  // A file that exactly fills its budget is accepted; one byte less is refused.
  EXPECT_OK(write(size, size));
  EXPECT_EQ(error_of(write(size, size - 1)), "PDF output byte limit exceeded");
  EXPECT_EQ(error_of(write(size / 2, size)), "PDF output byte limit exceeded");
}

TEST(TextOnlyPdf, GivesEachPageItsOwnFontOverOneCopyOfTheProgram) {
  const Image image = Image::blank({60, 30}, PixelLayout::gray);
  TextOnlyPdf file(false, unlimited, {});
  for (const std::string_view text : {"Hi", "Ho", "Hu"})
    ASSERT_OK(file.add_page(image.view(), text, {word(text), 30, 300}));
  const std::string written(as_text(must(std::move(file).finish(unlimited))));
  // Searches the raw bytes of the file, which works because these dictionaries are written
  // uncompressed.
  const auto count = [&](std::string_view key) {
    std::size_t found = 0;
    for (std::size_t at = written.find(key); at != std::string::npos; at = written.find(key, at + 1)) ++found;
    return found;
  };
  EXPECT_EQ(count("/Subtype /Type0"), 3);
  // Each page's font refers to a font program, but /Length1, which belongs to the program's own
  // stream, occurs once, so the three share it.
  EXPECT_EQ(count("/FontFile2 "), 3);
  EXPECT_EQ(count("/Length1 "), 1);
}

}  // namespace
}  // namespace vexa::ocr
