/*
 * Checks what the PDF/A step writes and what it refuses. Built documents pass through
 * write_pdfa_metadata, and the accepted output is read back with mutool and xmllint, so those
 * programs have to be installed. The refusals are tables of small objects or content streams, each
 * compared with the exact message or its beginning; verdict and retaining carry much of that work.
 * The colour profile and the XMP packet are also made directly, the profile being judged against
 * the sRGB of Little CMS.
 */
#include <lcms2.h>

#include "edited_pdf.h"
#include "ocr/searchable/pdfa/pdfa_metadata.h"
#include "ocr/searchable/pdfa/srgb_profile.h"
#include "ocr/searchable/pdfa/xmp_packet.h"
#include "pdf/edit/content_access.h"
#include "pdf/reader/text_string.h"

namespace vexa::ocr {
namespace {

using test::EditedPdf;
using test::error_of;
using test::must;
using test::PdfBuilder;
using testing::HasSubstr;

// What error_of gives for a success, which lets a table list accepted and refused input in the
// same column.
constexpr std::string_view accepted = "(no error)";
constexpr std::string_view cmyk = "PDF/A CMYK page content requires --force-ocr";
constexpr std::string_view bad_name = "PDF/A retained color space or compression requires --force-ocr";

// Each call edits a new document built from the builder, so one builder can be judged for several
// parts in turn.
std::string verdict(const PdfBuilder& builder, PdfaPart part = PdfaPart::two,
                    const pdf::EditLimits& limits = {}) {
  EditedPdf edited(builder);
  return error_of(write_pdfa_metadata(edited.document, part, limits));
}

// The page refers to object 5.
PdfBuilder retaining(std::string_view object) {
  // PDF defines no /Kept entry for a page, so the object has to be found by following references
  // and judged by what it holds, not by where it hangs.
  return PdfBuilder::one_page("", "/Kept 5 0 R").object(5, object);
}

// Each /Length is exact, and a line end stands on either side of the data (ISO 19005-1, 6.1.7).
void expect_exact_streams(std::string_view file, int expected_count) {
  constexpr std::string_view opening = ">>\nstream\n";
  int count = 0;
  for (std::size_t at = file.find(opening); at != std::string_view::npos;
       at = file.find(opening, at), ++count) {
    // Skips the data by the nearest /Length before it: 7 is the length of that key, and stoul
    // stops at the first character that is no digit. The next search begins behind the data, so
    // bytes in it that look like a stream opening are not counted.
    at += opening.size() + std::stoul(std::string(file.substr(file.rfind("/Length", at) + 7, 12)));
    EXPECT_TRUE(file.substr(at).starts_with("\nendstream\n"));
  }
  // Without the count, a file in which no stream was found would pass.
  EXPECT_EQ(count, expected_count);
}

TEST(Pdfa, IndependentReadersFindTheClaim) {
  // Holds characters that XML must escape and one outside the basic plane, which takes a surrogate
  // pair in UTF-16.
  const std::string title = "<&> \"\U0001D11E\" é";
  for (const PdfaPart part : {PdfaPart::one, PdfaPart::two, PdfaPart::three}) {
    // The catalog starts with a /Version and two output intents that contradict the claim. The
    // queries below expect both to be gone, along with /Info, and a single new intent in place.
    EditedPdf edited(PdfBuilder::one_page("0 0 9 9 re f").catalog("/Version /2.0 /OutputIntents [1 2]"));
    dictionary_set(edited.document.trailer, "Info",
                   pdf::Dictionary{{"Title", pdf::encode_text_string(title)}});
    ASSERT_OK(write_pdfa_metadata(edited.document, part, {}));
    const Bytes file = edited.written();

    EXPECT_TRUE(as_text(file).starts_with(part == PdfaPart::one ? "%PDF-1.4\n%" : "%PDF-1.7\n%"));
    // The header line and the percent sign take bytes 0 to 9. The four bytes after them must be
    // above 127, which marks the file as binary.
    EXPECT_THAT(Bytes(&file[10], &file[14]), testing::Each(testing::Gt(127)));
    // The page content, the metadata packet and the colour profile.
    expect_exact_streams(as_text(file), 3);
    EXPECT_EQ(test::ask_mutool("show", file, "trailer/Info Root/Version Root/OutputIntents/2"),
              "null\nnull\nnull\n");
    EXPECT_TRUE(to_bytes(test::ask_mutool("show -b", file, "Root/OutputIntents/1/DestOutputProfile")) ==
                make_srgb_profile());
    const pdf::Array& identifiers = *dictionary_get(edited.document.trailer, "ID")->as_array();
    // Both halves of /ID are the same 16 bytes, as for a file that has not been updated since it
    // was made.
    EXPECT_EQ(identifiers, pdf::Array(2, identifiers.at(0)));
    EXPECT_EQ(identifiers.at(0).as_string()->bytes.size(), 16U);

    const test::ScratchDirectory scratch;
    const std::string packet =
        scratch.add("packet.xml", as_bytes(test::ask_mutool("show -b", file, "Root/Metadata")));
    // Matching on name() with the prefix spares declaring the namespaces to xmllint. The answer is
    // part, conformance and title run together, so part two begins with 2B.
    const std::string_view query =
        R"(concat(//*[name()="pdfaid:part"], //*[name()="pdfaid:conformance"], //*[name()="dc:title"]/*/*))";
    // Since 2>&1 joins the error output to the answer, even a warning about the packet breaks the
    // comparison.
    EXPECT_EQ(test::run_program(fmt::format("xmllint --nonet --xpath '{}' {} 2>&1", query, packet)).output,
              fmt::format("{}B{}\n", static_cast<int>(part), title));
  }
}

TEST(Pdfa, ProfileIsSrgbOfVersionTwo) {
  const Bytes bytes = make_srgb_profile();
  using Profile = std::unique_ptr<void, decltype(&cmsCloseProfile)>;
  const Profile ours(cmsOpenProfileFromMem(bytes.data(), bytes.size()), cmsCloseProfile);
  const Profile reference(cmsCreate_sRGBProfile(), cmsCloseProfile);
  ASSERT_NE(ours, nullptr);
  // An ICC profile begins with its own size as a big-endian 32-bit number.
  EXPECT_EQ(load_be<std::uint32_t>(bytes.data()), bytes.size());
  EXPECT_DOUBLE_EQ(cmsGetProfileVersion(ours.get()), 2.1);
  EXPECT_EQ(cmsGetDeviceClass(ours.get()), cmsSigDisplayClass);
  EXPECT_NE(cmsReadTag(ours.get(), cmsSigProfileDescriptionTag), nullptr);

  // Both sides are meant to be sRGB, so the transform should change nothing. A difference of 1 in
  // a channel is allowed for rounding.
  const std::unique_ptr<void, decltype(&cmsDeleteTransform)> transform(
      cmsCreateTransform(ours.get(), TYPE_RGB_8, reference.get(), TYPE_RGB_8, INTENT_PERCEPTUAL, 0),
      cmsDeleteTransform);
  ASSERT_NE(transform, nullptr);
  const Bytes colors = {0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 128, 128, 128, 20, 90, 200};
  Bytes converted(colors.size());
  // The last argument counts pixels, not bytes: 21 bytes are 7 colours.
  cmsDoTransform(transform.get(), colors.data(), converted.data(), colors.size() / 3);
  for (std::size_t i = 0; i < colors.size(); ++i) EXPECT_NEAR(converted[i], colors[i], 1) << i;
}

TEST(Pdfa, InformationBecomesXmp) {
  // Bytes that PDFDocEncoding leaves undefined are dropped, so the producer is just a bullet, and
  // a null title writes nothing. A NUL at the end of a text is dropped, but one before other text
  // is refused, as is a form feed, which XML 1.0 does not allow. Half a surrogate pair and a cut
  // UTF-8 sequence fail earlier, in decoding.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/Producer (\\200\\001\\255) /Creator 5 0 R /Title null",
       "B</pdfaid:conformance><xmp:CreatorTool>far</xmp:CreatorTool><pdf:Producer>•</pdf:Producer></"
       "rdf:Description>"},
      {"/Author <FEFF00410000>", "<dc:creator><rdf:Seq><rdf:li>A</rdf:li></rdf:Seq></dc:creator>"},
      {"/Subject (s)", R"(<dc:description><rdf:Alt><rdf:li xml:lang="x-default">s</rdf:li>)"},
      {"/Keywords <EFBBBFC3A900>", "<pdf:Keywords>\uFEFFé</pdf:Keywords>"},
      {"/Title 7", "PDF/A metadata: object has wrong type; expected type String but found type Integer"},
      {"/Title <FEFFD834>", "PDF/A metadata: decoding text string failed"},
      {"/Title <EFBBBFC3>", "PDF/A metadata: decoding text string failed"},
      {"/Title <FEFF000C>", "PDF/A metadata contains an invalid XML character"},
      {"/Title <FEFF00000041>", "PDF/A metadata contains an invalid XML character"},
  };
  for (const auto& [info, expected] : cases) {
    const EditedPdf edited(
        PdfBuilder::one_page("").object(5, "(far)").trailer(fmt::format("/Info << {} >>", info)));
    const Result<std::string> packet = make_xmp_packet(edited.document, PdfaPart::two);
    EXPECT_THAT(packet ? *packet : packet.error().message, HasSubstr(std::string(expected))) << info;
  }
}

TEST(Pdfa, RetainedObjectsAreChecked) {
  constexpr std::string_view fonts = "PDF/A requires embedded source fonts; use --force-ocr";
  constexpr std::string_view interactive = "PDF/A cannot retain interactive annotations; use --force-ocr";
  // An embedded font file must hold data: object 6 is empty and object 7 has one byte, so
  // /FontFile2 alone is refused. A Type0 font passes without a descriptor, which belongs to its
  // descendant. The escape #53 is the letter S, so names must be compared after decoding.
  const std::pair<std::string, std::string_view> cases[] = {
      {"<< /Type /Font /Subtype /Type1 >>", fonts},
      {"<< /Type /Font /FontDescriptor << /FontFile2 6 0 R >> >>", fonts},
      {"<< /Type /Font /FontDescriptor << /FontFile2 6 0 R /FontFile3 7 0 R >> >>", accepted},
      {"<< /Type /Font /Subtype /Type0 >>", accepted},
      {"<< /AcroForm 1 /OpenAction 1 >>", "PDF/A cannot retain OpenAction; use ordinary PDF or --force-ocr"},
      {"<< /Type /Annot >>", interactive},
      {"<< /Subtype /Link /Rect [0 0 1 1] >>", interactive},
      {"<< /A << /S /JavaScript /JS (x) >> >>", interactive},
      {"<< /S /Launch >>", interactive},
      {"<< /#53 /Java#53cript >>", interactive},
      {"<< /S /GoTo /Annots [] >>", accepted},
      {"[/Indexed /DeviceCMYK]", bad_name},
      {"<< /Filter /LZWDecode >>", bad_name},
  };
  for (const auto& [object, expected] : cases) {
    EXPECT_EQ(verdict(retaining(object).stream(6, "", "").stream(7, "", "x")), expected) << object;
  }
}

TEST(Pdfa, ARefusalCanAdviseOrdinaryPdfAlone) {
  // The same refusals as elsewhere, asked for with PdfaAdvice::ordinary_pdf. No message may then
  // mention --force-ocr, including the one for OpenAction, which by default offers both ways out.
  const std::tuple<PdfBuilder, PdfaPart, std::string_view> cases[] = {
      {retaining("<< /Type /Font /Subtype /Type1 >>"), PdfaPart::two,
       "PDF/A requires embedded source fonts; use ordinary PDF"},
      {retaining("<< /AcroForm 1 /OpenAction 1 >>"), PdfaPart::two,
       "PDF/A cannot retain OpenAction; use ordinary PDF"},
      {retaining("<< /Type /Annot >>"), PdfaPart::two,
       "PDF/A cannot retain interactive annotations; use ordinary PDF"},
      {retaining("<< /ca 0.5 >>"), PdfaPart::one, "PDF/A-1 transparency requires ordinary PDF"},
      {retaining("<< /Filter /LZWDecode >>"), PdfaPart::two,
       "PDF/A retained color space or compression requires ordinary PDF"},
      {PdfBuilder::one_page("BI /W 1 /H 1 /F /LZW ID a EI"), PdfaPart::two,
       "PDF/A retained color space or compression requires ordinary PDF"},
      {PdfBuilder::one_page("0 0 0 1 k"), PdfaPart::two, "PDF/A CMYK page content requires ordinary PDF"},
  };
  for (const auto& [builder, part, expected] : cases) {
    EditedPdf edited(builder);
    EXPECT_EQ(error_of(write_pdfa_metadata(edited.document, part, {}, PdfaAdvice::ordinary_pdf)), expected);
  }
}

TEST(Pdfa, NestingIsBounded) {
  EditedPdf edited(retaining("0"));
  for (int depth = 1; depth <= 65; ++depth) {
    // Wraps the value of object 5 in one more array at each turn. The 64th level still passes and
    // the 65th is refused. The same document is written each time, so a second run over its own
    // output must succeed too.
    edited.document.set_object({5}, {pdf::Array(1, edited.at(5).value)});
    EXPECT_EQ(error_of(write_pdfa_metadata(edited.document, PdfaPart::two, {})),
              depth <= 64 ? accepted : "PDF/A object depth limit exceeded");
  }
}

TEST(Pdfa, OnlyPartOneRefusesTransparencyAndJpeg2000) {
  // A value that is not plainly opaque counts as transparency: /CA with a name is refused, and so
  // is /BM as an array, even one that lists just /Normal.
  for (const std::string_view entry : {"/ca 0.5", "/CA /One", "/SMask 4 0 R", "/S /Transparency",
                                       "/BM /Multiply", "/BM [/Normal]", "/Filter /JPXDecode"}) {
    const PdfBuilder builder = retaining(fmt::format("<< {} >>", entry));
    EXPECT_EQ(verdict(builder, PdfaPart::one),
              entry.starts_with("/Filter") ? bad_name : "PDF/A-1 transparency requires --force-ocr");
    EXPECT_EQ(verdict(builder), accepted) << entry;
  }
  // The values that leave everything opaque pass for part one as well, with 1 accepted as an
  // Integer or a Real.
  EXPECT_EQ(verdict(retaining("<< /ca 1 /CA 1.0 /SMask /None /BM /Compatible >>"), PdfaPart::one), accepted);
}

TEST(Pdfa, ContentIsCheckedWhereverItStands) {
  // A k inside a string or in inline image data is no operator, so the first case passes. #43 is
  // the letter C. Inline images must be caught under their short names too, in the base of an
  // indexed space and in a list of filters.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/CS0 cs (k) Tj BI /W 1 /H 1 /CS /G ID k EI", accepted},
      {"0 0 0 1 k", cmyk},
      {"/DeviceCMYK CS", cmyk},
      {"/Device#43MYK cs", cmyk},
      {"BI /W 1 /H 1 /CS /CMYK ID abcd EI", cmyk},
      {"BI /W 1 /H 1 /CS [/I /DeviceCMYK 0 (abcd)] ID a EI", cmyk},
      {"BI /W 1 /H 1 /F [/AHx /LZW] ID 80> EI", bad_name},
      {"(open", "PDF/A content: couldn't parse input: "},
  };
  for (const auto& [content, expected] : cases) {
    // The same content stands in the page, a form, a tiling pattern and a Type3 glyph, and the
    // verdict must not depend on which.
    for (const PdfBuilder& builder :
         {PdfBuilder::one_page(content), retaining(PdfBuilder::stream_text("/Subtype /Form", content)),
          retaining(PdfBuilder::stream_text("/PatternType 1", content)),
          retaining("<< /Type /Font /Subtype /Type3 /CharProcs << /a 6 0 R >> >>").stream(6, "", content)}) {
      // Only the start is compared because the parser adds its own detail after the prefix.
      EXPECT_THAT(verdict(builder), testing::StartsWith(std::string(expected))) << content;
    }
  }
  const PdfBuilder page = PdfBuilder::one_page("q Q q Q");
  // The content is 7 bytes, one more than the limit. This error and the stop below come back
  // without the "PDF/A content:" prefix that a parse error gets.
  EXPECT_EQ(verdict(page, PdfaPart::two, {.working_bytes = 6}), pdf::content_limit_exceeded);
  EXPECT_EQ(verdict(page, PdfaPart::two, {.stop = test::stop_after(0)}), "stopped");
}

}  // namespace
}  // namespace vexa::ocr
