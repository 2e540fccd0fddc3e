// The steps of the pipeline that need no engine.
#include "base/number_text.h"
#include "ocr/searchable/leftovers.h"
#include "ocr/searchable/page_geometry.h"
#include "ocr/searchable/page_orientation.h"
#include "ocr/searchable/page_text.h"
#include "ocr/searchable/sidecar.h"
#include "ocr/searchable/text_layer_pass.h"
#include "pdf/edit/content_access.h"
#include "pdf/edit/load_document.h"
#include "pdf/raster/page_layout.h"
#include "support/pdf_builder.h"
#include "support/results.h"

namespace vexa::ocr {
namespace {

using pdf::ObjectId;
using test::error_of;
using test::must;
using test::parse_value;
using test::PdfBuilder;

// PdfBuilder::one_page numbers the page as object 3, below the catalog (1) and the page tree root
// (2). The tests lean on these numbers when they replace or inspect objects.
constexpr ObjectId page{3};

// Members are initialised in the order they are declared, so file has to stay above document,
// whose initializer parses its bytes.
struct Loaded {
  explicit Loaded(const PdfBuilder& builder) : file(builder.bytes()) {}

  // Resolves by object number alone. An object that does not exist reads as null, so a wrong
  // number shows up as a failed comparison and not as an error.
  const pdf::PdfObject& operator[](std::uint64_t number) const {
    return document.resolve_or_null(ObjectId{number});
  }

  Bytes file;
  pdf::EditableDocument document = must(pdf::load_editable_document(file));
};

std::string wrong_type(std::string_view expected, std::string_view found) {
  return fmt::format("object has wrong type; expected type {} but found type {}", expected, found);
}

TEST(PageGeometry, TheMediaBoxMustBeUsable) {
  // The entries go into the page dictionary. The first case gives no /MediaBox, so its box of 100
  // by 100 is the one that the builder supplies.
  const auto box_of = [](std::string_view entries) {
    return page_media_box(Loaded(PdfBuilder::one_page("", entries)).document, page);
  };
  EXPECT_EQ(must(box_of("/UserUnit 1.0")), (Rect{0, 0, 100, 100}));
  EXPECT_EQ(must(box_of("/MediaBox [-1 2 595.2 9]")), (Rect{-1, 2, 595.2F, 9}));
  EXPECT_EQ(error_of(box_of("/MediaBox [0 0 9]")), "Invalid PDF MediaBox");
  // Corners in the wrong order are refused; they are not swapped into a valid box.
  EXPECT_EQ(error_of(box_of("/MediaBox [9 9 0 0]")), "Invalid PDF page dimensions");
  EXPECT_EQ(error_of(box_of("/MediaBox [0 0 9 /A]")), wrong_type("Integer or Real", "Name"));
  // A /UserUnit that is no number gets the same message as a wrong number, whereas a name inside
  // /MediaBox is reported as a type error.
  EXPECT_EQ(error_of(box_of("/UserUnit /X")), "PDF UserUnit values other than 1 are not supported");
  // The renderer would scale by it: it is 1 only at single precision.
  EXPECT_EQ(error_of(box_of("/UserUnit 1.00000001")), "PDF UserUnit values other than 1 are not supported");
}

// /I is an image of 300 by 150 pixels, and /F a form of half size.
std::string dpi_of(std::string_view content, std::string_view form = "/I Do") {
  // The image width is a reference to object 7, so the estimate has to resolve it before it can
  // count pixels.
  const Loaded loaded(PdfBuilder::one_page(content, "/Resources << /XObject << /I 5 0 R /F 6 0 R >> >>")
                          .stream(5, "/Subtype /Image /Width 7 0 R /Height 150", "")
                          .stream(6, "/Subtype /Form /Matrix [0.5 0 0 0.5 0 0]", form)
                          .object(7, "300"));
  const Result<std::uint32_t> dpi = estimate_page_dpi(loaded.document, page, {});
  // Success and failure both become a string, so one kind of comparison serves for a resolution
  // and for a message.
  return dpi ? std::to_string(*dpi) : dpi.error().message;
}

// An image needs pixels * 72 / points on each side, and the greatest need wins: 300 pixels over
// 150 points ask for 144, the 150 pixels down for just 72. Pages without a measurable image, or
// with visible text or drawing, expect 400.
TEST(PageGeometry, TheResolutionKeepsEveryImageWhole) {
  EXPECT_EQ(dpi_of(""), "400");
  EXPECT_EQ(dpi_of("0 0 0 9 0 0 cm /I Do"), "400");
  // A Q with nothing saved, a cm with five operands and an unknown XObject are all passed over, so
  // the image still asks for 144.
  EXPECT_EQ(dpi_of("Q 150 0 0 150 0 0 cm 9 9 9 9 9 cm /I Do /Missing Do"), "144");
  // The image is turned, so its sides are the lengths of the matrix columns: 300 pixels over 150
  // points ask for 144, and 150 over 74.9 for 144.19, which rounds up to 145.
  EXPECT_EQ(dpi_of("0 150 -74.9 0 0 0 cm /I Do"), "145");
  // Q takes back the scale of 9, and the form's matrix then halves 150 points to 75, which doubles
  // the need to 288.
  EXPECT_EQ(dpi_of("q 9 0 0 9 0 0 cm Q 150 0 0 150 0 0 cm /F Do"), "288");
  EXPECT_EQ(dpi_of("150 0 0 150 0 0 cm /I Do 3 Tr (a) Tj"), "144");
  // The text rendering mode belongs to the graphics state: Q brings back visible text, which calls
  // for 400, while text in mode 3 on the line above leaves 144.
  EXPECT_EQ(dpi_of("150 0 0 150 0 0 cm /I Do q 3 Tr Q (a) Tj"), "400");
  EXPECT_EQ(dpi_of("150 0 0 150 0 0 cm /I Do /F Do", "0 0 1 1 re f"), "400");
  // The large image needs 300 * 72 / 900 = 24. The inline image is drawn after Q at one point
  // square, and its 2 pixels across need 144.
  EXPECT_EQ(dpi_of("q 900 0 0 900 0 0 cm /I Do Q BI /W 2 /H 1 /BPC 8 /CS /G ID ab EI"), "144");
  EXPECT_EQ(dpi_of("1 0 0 1 0 /A cm"), wrong_type("Integer or Real", "Name"));
  EXPECT_EQ(dpi_of("/F Do", "/F Do"), "PDF resource depth limit exceeded");

  // An A4 scan at 300 dpi: 841.92 read at single precision would ask for 300.000006. A page 0.02 points short
  // of it asks for more.
  const auto a4_dpi = [](std::string_view height) {
    // The width asks for exactly 2480 * 72 / 595.2 = 300, so the height decides. At 841.9 points
    // it needs 300.007, which rounds up to 301.
    const Loaded loaded(PdfBuilder::one_page(fmt::format("595.2 0 0 {} 0 0 cm /A4 Do", height),
                                             "/Resources << /XObject << /A4 5 0 R >> >>")
                            .stream(5, "/Subtype /Image /Width 2480 /Height 3508", ""));
    return must(estimate_page_dpi(loaded.document, page, {}));
  };
  EXPECT_EQ(a4_dpi("841.92"), 300U);
  EXPECT_EQ(a4_dpi("841.9"), 301U);
}

TEST(PageGeometry, APictureIsCountedAsTheRendererLaysItOut) {
  // A4 at 11811 pixels a metre, which is 299.9994 dpi; a picture of 61 by 37 pixels at 11811 pixels a metre
  // across and a third of that down; the same turned; and a box far from the origin.
  const struct {
    Rect box;
    PixelFit fit;
    double pixels;
  } cases[] = {
      {{0, 0, 595.2012F, 841.9217F}, {}, 2481.0 * 3509},
      {{0, 0, 595.2012F, 841.9217F}, {2480, 3508}, 2480.0 * 3508},
      {{0, 0, 14.64003F, 26.64005F}, {61, -1}, 61.0 * 111},
      {{0, 0, 43.92009F, 8.880018F}, {-1, 37}, 183.0 * 37},
      {{0, 0, 43.92009F, 8.880018F}, {183, 0}, 183.0 * 38},
      {{1e9, -1e9, 1e9 + 90, -1e9 + 0.5}, {}, 375.0 * 3},
  };
  // Sides round up: 595.2012 * 300 / 72 = 2480.005 gives 2481 unless the fit names 2480. A fit of
  // -1 takes the scale of the other side, so 61 across gives 111 down, while 0 keeps 300 dpi,
  // where 37.00008 becomes 38. In the last box the differences of 90 and 0.5 survive only in
  // double precision.
  for (const auto& [box, fit, pixels] : cases) {
    const Loaded loaded(
        PdfBuilder::one_page("", fmt::format("/MediaBox [{} {} {} {}]", number_text(box.x0),
                                             number_text(box.y0), number_text(box.x1), number_text(box.y1))));
    const RasterSize size = must(page_raster_size(loaded.document, page, {300, fit}));
    const pdf::PageLayout layout = must(pdf::lay_out_page(
        {box, box},
        {.resolution_x = 300, .resolution_y = 300, .scale_to_x = fit.width, .scale_to_y = fit.height}));
    EXPECT_EQ(size.pixels, pixels) << box.x1;
    // The expected count above could be wrong in the same way as the code, so the renderer's own
    // layout is asked too. The cast comes before the product, which is therefore worked out in
    // double and cannot overflow an integer.
    EXPECT_EQ(size.pixels, static_cast<double>(layout.width) * layout.height) << box.x1;
    EXPECT_DOUBLE_EQ(size.dpi, layout.resolution.x) << box.x1;
  }
}

TEST(PageGeometry, FormsThatDoubleAtEachLevelRunOutOfBudget) {
  const auto resources = [](int form) {
    return fmt::format("/Resources << /XObject << /F {} 0 R >> >>", form);
  };
  PdfBuilder builder = PdfBuilder::one_page("/F Do", resources(5));
  // Forms 5 to 64 each draw the next one twice, so a full walk would visit about 2^60 forms. The
  // nesting stays shallow enough that the budget is what ends the walk, not the depth limit.
  for (int form = 5; form < 65; ++form)
    builder.stream(form, "/Subtype /Form " + resources(form + 1), "/F Do /F Do");
  const Loaded loaded(builder);
  EXPECT_EQ(error_of(estimate_page_dpi(loaded.document, page, {100'000})), pdf::content_limit_exceeded);

  int polls = 0;
  // With no limit on the budget, the stop test has to end the same walk. It lets two polls pass
  // and fails the third, and its own message must come back unchanged.
  const StopTest stop([&] { return ++polls < 3 ? Status() : fail("stopped"); });
  EXPECT_EQ(error_of(estimate_page_dpi(loaded.document, page, {unlimited, stop})), "stopped");
}

TEST(PageOrientation, RastersAndPagesTurnClockwise) {
  // The rows are 1 2 3 and 4 5 6. Turned by 90 clockwise, the left column read upwards becomes the
  // top row, 4 1, and the size changes to 2 by 3.
  const Image image{{3, 2}, PixelLayout::gray, {1, 2, 3, 4, 5, 6}};
  EXPECT_EQ(must(rotate_page_image(image.view(), 90)).size, (ImageSize{2, 3}));
  EXPECT_EQ(must(rotate_page_image(image.view(), 90)).pixels, (Bytes{4, 1, 5, 2, 6, 3}));
  EXPECT_EQ(must(rotate_page_image(image.view(), 270)).pixels, (Bytes{3, 6, 2, 5, 1, 4}));
  // The same six bytes are read as two RGB pixels. The pixels change places, but the three bytes
  // within each keep their order.
  EXPECT_EQ(must(rotate_page_image({{2, 1}, PixelLayout::rgb, image.pixels}, 180)).pixels,
            (Bytes{4, 5, 6, 1, 2, 3}));
  const StopTest stopped([] { return Status(fail("stopped")); });
  EXPECT_EQ(error_of(rotate_page_image(Image::blank({300, 300}, PixelLayout::gray).view(), 90, stopped)),
            "stopped");

  // The turn is added to the rotation already there and brought into 0 to 270: -180 + 270 = 90.
  Loaded loaded(PdfBuilder::one_page("", "/Rotate -180"));
  ASSERT_OK(turn_page(loaded.document, page, 270));
  EXPECT_EQ(loaded[3].get("Rotate"), parse_value("90"));
}

TEST(PageText, IsFoundInFormsWhenInvisibleAndByWhatItsCodesMean) {
  // Blank strings are no text, even with mode 3 text counting as text. A form that draws itself
  // ends the search without an error. Under /Wide, codes 3 and 4 mean a space and a no-break
  // space, code 0020 means an equals sign, and the unmapped code 5 counts as text. In the last
  // case Q has dropped /Wide, so its map no longer makes code 3 blank.
  const std::pair<const char*, bool> cases[] = {
      {"BT ( ) Tj [() 5 <0020>] TJ ET", false},
      {"BT 3 Tr (a) ' )", true},
      {"/Loop Do /Missing Do", false},
      {"/Outer Do", true},
      {"/Wide 9 Tf q /Missing 9 Tf Q [<0003> <00040003>] TJ", false},
      {"/Wide 9 Tf <00030020> Tj", true},
      {"/Wide 9 Tf <0005> Tj", true},
      {"q /Wide 9 Tf Q <0003> Tj", true}};
  for (const auto& [content, expected] : cases) {
    const Loaded loaded(
        PdfBuilder::one_page(
            content,
            "/Resources << /XObject << /Loop 5 0 R /Outer 6 0 R /Text 7 0 R >> "
            "/Font << /Wide << /Subtype /Type0 /Encoding /Identity-H /ToUnicode 8 0 R >> >> >>")
            .stream(5, "/Subtype /Form", "/Loop Do /Loop Do")
            .stream(6, "/Subtype /Form", "/Text Do")
            .stream(7, "/Subtype /Form", "BT [(x)] TJ ET")
            .stream(8, "",
                    "begincmap 1 begincodespacerange <0000> <FFFF> endcodespacerange "
                    "3 beginbfchar <0003> <0020> <0004> <00A0> <0020> <003D> endbfchar endcmap"));
    EXPECT_EQ(must(page_has_text(loaded.document, page, {})), expected) << content;
  }
}

TEST(PageText, IsNotSoughtPastALimitInWhatCodesMean) {
  std::string huge_cmap = "[";
  // The stream holds 600,002 bytes, below the limit of 1,048,576 set further down. It is the array
  // of 300,000 numbers parsed from it that has to be charged as well.
  for (int i = 0; i < 300'000; ++i) huge_cmap += "0 ";
  const Loaded loaded(
      PdfBuilder::one_page("/Huge 9 Tf (a) Tj", "/Resources << /Font << /Huge << /ToUnicode 5 0 R >> >> >>")
          .stream(5, "", huge_cmap + "]"));
  EXPECT_EQ(error_of(page_has_text(loaded.document, page, {.working_bytes = 1 << 20})),
            pdf::content_limit_exceeded);
}

TEST(Sidecar, JoinsPagesAndNotesUnderOneLimit) {
  const auto write = [](std::uint64_t limit, std::uint64_t layout_bytes) -> Result<std::string> {
    // Pages 2 and 3 of 5 are added, so finish has to note page 1 ahead of them and pages 4-5
    // behind. TRY leaves the lambda with the first error of either add_page.
    Sidecar sidecar(limit);
    TRY(sidecar.add_page(2, "two\f\f", layout_bytes));
    TRY(sidecar.add_page(3, "", layout_bytes));
    return std::move(sidecar).finish(5);
  };
  // One trailing form feed of a page is dropped before pages are joined by one. So "two" keeps one
  // of its two, and the separators on either side of the empty page 3 make it three in a row.
  const std::string text = "[OCR skipped on page(s) 1]\ftwo\f\f\f[OCR skipped on page(s) 4-5]";
  // The limit is met exactly here. One more layout byte a page, or one byte less of limit, must
  // each fail, with a message of its own.
  EXPECT_EQ(must(write(text.size(), 14)), text);
  EXPECT_EQ(error_of(write(text.size(), 15)), "PDF layout output limit exceeded");
  EXPECT_EQ(error_of(write(text.size() - 1, 0)), "PDF text output limit exceeded");
}

Status add_empty_layer(Loaded& loaded) {
  // The record carries a page and its box but no recognised words, so what reaches the page is
  // just the frame of a text layer.
  const OcrPageRecord record{page, {0, 0, 100, 100}};
  return add_text_layers(loaded.document, {&record, 1}, "", {});
}

TEST(TextLayerPass, BalancesTheContentAndLeavesSharedResourcesAlone) {
  // Names 0, 1 and 3 are taken, so the new font must get the first gap, VexaOCR2, and not a number
  // derived from the count of fonts.
  const std::string fonts = "<< /VexaOCR0 1 /VexaOCR1 2 /VexaOCR3 3 >>";
  Loaded loaded(PdfBuilder::one_page("q Q Q q (Q) Tj q", "/Resources 5 0 R")
                    .object(5, "<< /Font 6 0 R >>")
                    .object(6, fonts));
  ASSERT_OK(add_empty_layer(loaded));
  const pdf::StreamData content =
      must(must(pdf::ContentAccess::open(loaded.document, {})).page_content(page));
  // The second Q had nothing to restore and is dropped; the Q inside the string is no operator.
  // The old content is wrapped in one q, and its two open q are closed too, hence three Q in a
  // row. The layer then starts from a clean graphics state.
  EXPECT_EQ(as_text(content.view()), "q\n\nq\nQ\nq\n(Q) Tj\nq\n\nQ\nQ\nQ\nq\nBT\n3 Tr\nET\nQ\n");
  EXPECT_NE(loaded[3].get("Resources").get("Font").get("VexaOCR2").as_reference(), nullptr);
  // Object 6 could serve other pages, so the new font must be reachable from the page while this
  // object stays as it was.
  EXPECT_EQ(loaded[6], parse_value(fonts));
}

TEST(TextLayerPass, RefusesPagesThatItCannotPlaceTextOn) {
  const auto error_with = [](std::string_view entries) {
    Loaded loaded(PdfBuilder::one_page("", entries));
    return error_of(add_empty_layer(loaded));
  };
  EXPECT_EQ(error_with("/Rotate 45"), "Unsupported PDF page rotation");
  // The type is checked as well as the value: 90.0 is a right angle but a Real, and it is refused.
  EXPECT_EQ(error_with("/Rotate 90.0"), wrong_type("Integer", "Real"));
  EXPECT_EQ(error_with("/Resources << /Font [] >>"), wrong_type("Dictionary", "Array"));
}

TEST(Leftovers, OnlyFieldsWithAWidgetOnSomePageStay) {
  // Widgets 6 and 8 are on the page. Field 5 stays because of kid 6, loses kid 7, and loses itself
  // as a kid, a loop that must not be followed for ever. Field 9 has no widget, so it leaves both
  // /Fields and the calculation order /CO. /XFA goes as well.
  Loaded loaded(PdfBuilder::one_page("", "/Annots [6 0 R 8 0 R]")
                    .catalog("/AcroForm << /Fields [5 0 R 8 0 R 9 0 R] /CO [9 0 R 5 0 R] /XFA [] >>")
                    .object(5, "<< /Kids [7 0 R 6 0 R 5 0 R] >>")
                    .object(6, "<< /Parent 5 0 R >>")
                    .object(7, "<< /Parent 5 0 R >>")
                    .object(8, "<< /T (kept) >>")
                    .object(9, "<< /T (gone) >>"));
  ASSERT_OK(drop_fields_without_widgets(loaded.document, {}));
  EXPECT_EQ(loaded[1].get("AcroForm"), parse_value("<< /Fields [5 0 R 8 0 R] /CO [5 0 R] >>"));
  EXPECT_EQ(loaded[5].get("Kids"), parse_value("[6 0 R]"));

  // With no annotations left no field has a widget, and the whole /AcroForm goes instead of
  // staying behind empty.
  dictionary_remove(*must(loaded.document.edit_dictionary(page)), "Annots");
  ASSERT_OK(drop_fields_without_widgets(loaded.document, {}));
  EXPECT_EQ(loaded[1].find("AcroForm"), nullptr);
}

TEST(Leftovers, TheStructureLosesWhatItSaidOfReplacedPages) {
  // Page 3 is replaced, page 6 is not. An item lies on its own /Pg, or on that of the nearest element above.
  Loaded loaded(
      PdfBuilder::one_page("", "/StructParents 0")
          .object(2, "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 /MediaBox [0 0 9 9] >>")
          .object(6, "<< /Type /Page /Parent 2 0 R /StructParents 1 >>")
          .catalog("/StructTreeRoot 7 0 R /MarkInfo << /Marked true >>")
          .object(7, "<< /Type /StructTreeRoot /K [8 0 R 9 0 R] >>")
          .object(8, "<< /S /P /Pg 3 0 R /K [0 << /Type /MCR /Pg 6 0 R /MCID 0 >> << /S /Span /K 1 >>] >>")
          .object(9, "<< /S /Sect /Pg 6 0 R /K [8 0 R 2 << /Type /OBJR /Pg 3 0 R /Obj 10 0 R >> 11 0 R] >>")
          .object(10, "<< /Type /Annot /Subtype /Link >>")
          .object(11, "<< /Type /OBJR /Obj 10 0 R >>"));
  ASSERT_OK(drop_structure_of_pages(loaded.document, {&page, 1}, {}));
  // The bare 0 takes page 3 from element 8 and goes, and the MCR names page 6 and stays. The Span
  // inherits page 3, so it loses its /K but remains as an element.
  EXPECT_EQ(loaded[8].get("K"), parse_value("[<< /Type /MCR /Pg 6 0 R /MCID 0 >> << /S /Span >>]"));
  // Item 2 and the OBJR in object 11 have no page of their own and take page 6 from element 9, so
  // they stay. The OBJR that names page 3 goes.
  EXPECT_EQ(loaded[9].get("K"), parse_value("[8 0 R 2 11 0 R]"));
  EXPECT_EQ(loaded[3].find("StructParents"), nullptr);
  EXPECT_NE(loaded[6].find("StructParents"), nullptr);
  EXPECT_NE(loaded[1].find("MarkInfo"), nullptr);

  const ObjectId both[] = {page, {6}};
  ASSERT_OK(drop_structure_of_pages(loaded.document, both, {}));
  // Once both pages are replaced the tree has nothing to describe, and the catalog loses /MarkInfo
  // along with it, since the document is no longer tagged.
  EXPECT_EQ(loaded[1], parse_value("<< /Type /Catalog /Pages 2 0 R >>"));
}

TEST(Leftovers, AStructureThatWouldDescribeNothingGoes) {
  const struct {
    std::string root;
    bool stays;
  } cases[] = {
      {"<< /K << /Pg 3 0 R /K [0 1] >> >>", false},
      {"<< /K << /K [0 << /Type /MCR /Pg 3 0 R /MCID 1 >>] >> >>", true},  // The first lies on no known page.
      {"<< /K 20 0 R >>", false},                                          // Too deep to follow.
      {"[]", false},
  };
  for (const auto& [root, stays] : cases) {
    PdfBuilder builder = PdfBuilder::one_page("")
                             .object(2, "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 /MediaBox [0 0 9 9] >>")
                             .object(6, "<< /Type /Page /Parent 2 0 R >>")
                             .catalog(fmt::format("/StructTreeRoot {} /MarkInfo << /Marked true >>", root));
    // Each of these 70 elements has the next as its kid. Only the third case refers to the chain.
    for (int number = 20; number < 90; ++number)
      builder.object(number, fmt::format("<< /K {} 0 R >>", number + 1));
    Loaded loaded(builder);
    ASSERT_OK(drop_structure_of_pages(loaded.document, {&page, 1}, {}));
    EXPECT_EQ(loaded[1].find("StructTreeRoot") != nullptr, stays) << root;
    EXPECT_EQ(loaded[1].find("MarkInfo") != nullptr, stays) << root;
  }
}

// Page 3 has resources of its own, and page 6 finds those of node 5 first, so nothing inherits
// from the root. An empty dictionary hides the one above it just as a full one would.
TEST(Leftovers, OnlyResourcesThatSomePageInheritsStay) {
  Loaded loaded(PdfBuilder::one_page("", "/Resources <<>>")
                    .object(2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 /Resources <<>> >>")
                    .object(5, "<< /Type /Pages /Parent 2 0 R /Kids [6 0 R] /Count 1 /Resources <<>> >>")
                    .object(6, "<< /Type /Page /Parent 5 0 R >>"));
  ASSERT_OK(drop_uninherited_resources(loaded.document, {}));
  EXPECT_EQ(loaded[2].find("Resources"), nullptr);
  EXPECT_NE(loaded[3].find("Resources"), nullptr);
  EXPECT_NE(loaded[5].find("Resources"), nullptr);
}

}  // namespace
}  // namespace vexa::ocr
