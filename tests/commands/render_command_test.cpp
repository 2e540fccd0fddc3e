/*
 * Drives the whole command through CommandRunner, which takes an input file and a line of
 * arguments, and checks statuses, messages, file names and output bytes. The RenderCommand tests
 * mostly use PDF documents built in memory, while most of the PageText tests feed a plain text
 * form that is parsed instead. A runner keeps its files between runs, so several tests reuse one.
 */
#include "codecs/deflate.h"
#include "command_runner.h"
#include "commands/page_text_document.h"
#include "vfs/escaped_bytes.h"

namespace vexa::test {
namespace {

using commands::ExitStatus;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;

Bytes blank_pages(std::size_t count) { return document_with_pages(std::vector<std::string>(count)).bytes(); }

TEST(RenderCommand, AnswersMistakesWithTheirTextsAndStatuses) {
  // In these cases status 99 means a wrong command line, 1 a document or image that fails and 2 a
  // PostScript file that cannot be opened. The cases with -q show that it silences only some
  // messages: a bad -aa value and a missing file go unmentioned, while a bad -f value is still
  // told.
  const struct {
    const char* arguments;
    int status;
    const char* error;
  } cases[] = {{"-f", 99, "Missing value for '-f'\n"},
               {"-q -f 1.5", 99, "Bad '-f' value on command line\n"},
               {"-r 1e999", 99, "Bad '-r' value on command line\n"},
               {"-tiffcompression zip", 99, "Bad '-tiffcompression' value on command line\n"},
               {"-q -aa maybe", 99, ""},
               {"-paperw -h", 99, "Unknown option '-paperw'\n"},
               {"a b c", 99, "Usage: vexapage [options] [PDF-file [PPM-root]]\n"},
               {"-icc", 1, "Syntax Error: Document stream is empty\n"},
               {"-- -x", 1, "I/O Error: Couldn't open file '-x'\n"},
               {"dev", 1, "I/O Error: Couldn't open file 'dev'\n"},
               {"-q missing.pdf", 1, ""},
               {"-f 5 in.pdf", 99,
                "Command Line Error: Wrong page range given: the first page (5) can not be after the last "
                "page (3).\n"},
               {"-q -eps -singlefile in.pdf", 99, "EPS files can only contain one page.\n"},
               {"in.pdf none/out", 1, "Could not write image to none/out-1.ppm; exiting\n"},
               {"-ps in.pdf none/out", 2, "Error opening output file none/out\n"}};
  CommandRunner runner(blank_pages(3));
  for (const auto& [arguments, status, error] : cases) {
    const auto output = runner.run(arguments);
    EXPECT_EQ(static_cast<int>(output.status), status) << arguments;
    EXPECT_EQ(output.error_output, error) << arguments;
  }
  EXPECT_THAT(runner.outputs(), IsEmpty());
  EXPECT_EQ(runner.run("-h -bad").standard_output.size(), 236U);
  EXPECT_EQ(runner.run("--version").standard_output, "vexapage version 1.0.0\n");
  runner.put(as_bytes("text"));
  EXPECT_EQ(runner.run("in.pdf").error_output, "PDF Error: Invalid PDF header: missing %PDF- signature\n");
}

TEST(RenderCommand, NamesItsFiles) {
  // The width of a page number follows the document's 12 pages, so 9 becomes 09, and a last page
  // of 99 is cut to 12. The start 18446744073709551615 is 2^64 - 1, and the next name must go on
  // counting past 64 bits, not wrap to 0. Odd and even together select no page, which is still a
  // success.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"-f 3 -l 3 -singlefile -r 30 -png /in.pdf /page", {"page.png"}},
      {"-f 9 -l 99 -odd -gray in.pdf o", {"o-09.pgm", "o-11.pgm"}},
      {"-f 3 -l 4 -setpageno 100 -sep __ -mono -gray in.pdf o", {"o_100.pbm", "o_101.pbm"}},
      {"-l 2 -setpageno 18446744073709551615 -jpeg in.pdf o",
       {"o-18446744073709551615.jpg", "o-18446744073709551616.jpg"}},
      {"-singlefile -forcenum -tiff -gray in.pdf o", {"o-01.tif"}},
      {"-odd -even in.pdf o", {}},
      {"-l 1 -eps in.pdf", {"in.eps"}}};
  for (const auto& [arguments, names] : cases) {
    CommandRunner runner(blank_pages(12));
    EXPECT_EQ(runner.run(arguments).status, ExitStatus::success) << arguments;
    EXPECT_THAT(runner.outputs(), testing::UnorderedElementsAreArray(names));
  }
}

TEST(RenderCommand, WritesPagesToItsOutputWithProgress) {
  CommandRunner runner(document_with_pages({"0 0 10 20 re f", ""}).bytes());
  // The later -r replaces the earlier -rx, so at a tenth of a pixel per point the page of 10 by 20
  // becomes 1 by 2 pixels.
  const auto output = runner.run("-gray -rx 300 -r 7.2 -progress in.pdf");
  EXPECT_EQ(vfs::decode_escaped_bytes(output.standard_output),
            std::string("P5\n1 2\n255\n") + '\0' + '\0' + "P5\n1 2\n255\n\xFF\xFF");
  EXPECT_EQ(output.error_output, "1 2 -\n2 2 -\n");
}

TEST(RenderCommand, AssemblesPostScript) {
  CommandRunner runner(blank_pages(3));
  EXPECT_EQ(
      runner.run("-ps -odd -even -W 7 in.pdf -").standard_output,
      "%!PS-Adobe-3.0\n%%Creator: @vexa-code/pdf-ast (vexapage 1.0.0)\n%%BoundingBox: 0 0 7 20\n%%Pages: 0\n"
      "%%EndComments\n%%Trailer\n%%EOF\n");
  const std::string text = runner.run("-ps -f 2 in.pdf -").standard_output;
  EXPECT_THAT(text, HasSubstr("%%Pages: 2\n%%EndComments\n%%Page: 1 1\n"));
  runner.limits.max_output_bytes = text.size();
  EXPECT_EQ(runner.run("-ps -f 2 in.pdf -").standard_output, text);
  --runner.limits.max_output_bytes;
  EXPECT_EQ(runner.run("-ps -f 2 in.pdf -").error_output, "PostScript output exceeds byte limit\n");
}

// A /Rotate written as a real number turns the page, and a box that is not four numbers gives way to the
// inherited one, while one whose numbers are indirect objects counts: in the pixels, and in the PostScript
// header that is written before any page is drawn.
TEST(RenderCommand, SizesPagesByTheRotationAndBoxThatTheyAreDrawnWith) {
  const std::pair<const char*, const char*> cases[] = {{"/Rotate 90.0", "20 10"},
                                                       {"/Rotate 9e1", "20 10"},
                                                       {"/Rotate -90.5", "20 10"},
                                                       {"/MediaBox [0 0 612]", "10 20"},
                                                       {"/MediaBox [0 0 612 /A] /Rotate 180", "10 20"},
                                                       {"/MediaBox [0 0 30 5 0 R]", "30 20"}};
  for (const auto& [entries, size] : cases) {
    // Object 2 holds the inherited box of 10 by 20, and object 5 the number that the last case
    // refers to. At 72 dots per inch a point is a pixel, so one text serves both the image header
    // and the bounding box.
    CommandRunner runner(PdfBuilder::one_page("", entries)
                             .object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 10 20] >>")
                             .object(5, "20")
                             .bytes());
    EXPECT_THAT(runner.run("-gray -r 72 in.pdf -").standard_output,
                testing::StartsWith(fmt::format("P5\n{}\n255\n", size)))
        << entries;
    EXPECT_THAT(runner.run("-ps in.pdf -").standard_output,
                HasSubstr(fmt::format("%%BoundingBox: 0 0 {}\n", size)))
        << entries;
  }
}

TEST(RenderCommand, WritesNothingWhenALaterPageFails) {
  CommandRunner runner(document_with_pages({"", "/Missing sh"}).bytes());
  EXPECT_EQ(runner.run("-q in.pdf o").error_output,
            "PDF raster limit or invalid or unsupported content stream\n");
  EXPECT_THAT(runner.outputs(), IsEmpty());
  // Page 1 succeeds alone, so the missing output above is owed to page 2.
  EXPECT_EQ(runner.run("-l 1 in.pdf o").status, ExitStatus::success);
}

TEST(RenderCommand, ReportsItsLimits) {
  const Bytes input = blank_pages(1);
  CommandRunner runner(input);
  // Assigning the whole struct puts the limits not named back to their defaults, so each case
  // tests one limit.
  runner.limits = {.max_input_bytes = input.size() - 1};
  EXPECT_EQ(runner.run("in.pdf").error_output, "I/O Error: Couldn't open file 'in.pdf'\n");
  EXPECT_EQ(runner.limit_error,
            fmt::format("Execution aborted: Shell limit exceeded: maxInputBytes ({})", input.size() - 1));
  runner.limits = {.max_memory_bytes = input.size()};
  EXPECT_EQ(runner.run("in.pdf").error_output, "PDF working-memory byte limit exceeded\n");
  runner.limits = {.max_parser_steps = 5};
  EXPECT_EQ(runner.run("in.pdf").error_output, "PDF Error: PDF parser token limit exceeded\n");
  runner.limits = {.max_output_bytes = 10};
  EXPECT_EQ(runner.run("in.pdf o").error_output, "PDF raster output exceeds byte limit\n");
  EXPECT_EQ(runner.run("in.pdf").error_output, "PDF output byte limit exceeded\n");
}

TEST(RenderCommand, WarnsOfAMissingChecksumOnEveryRunThatMeetsIt) {
  Bytes data = must(codecs::zlib_compress(as_bytes("0 0 5 5 re f")));
  // Cuts off the four-byte Adler-32 checksum that ends a zlib stream; the compressed data itself
  // stays whole.
  data.resize(data.size() - 4);
  CommandRunner runner(document_with_pages({"", ""}).stream(13, "/Filter /FlateDecode", data).bytes());
  const std::string warning = "Syntax Warning: Recovered complete Flate stream with missing zlib checksum\n";
  // Stream 13 is met by page 2 only: a run over page 1 stays silent, and -ps over both pages warns
  // once.
  EXPECT_EQ(runner.run("-progress -f 2 in.pdf o").error_output, warning + "2 2 o-2.ppm\n");
  EXPECT_EQ(runner.run("-l 1 in.pdf o").error_output, "");
  EXPECT_EQ(runner.run("-ps in.pdf o").error_output, warning);
  EXPECT_EQ(runner.run("-q in.pdf o").error_output, "");
}

TEST(PageText, PagesComeOutAsStubsOfTheRightSize) {
  // ENC holds the password in hexadecimal: 70 77 is pw. The two PAGE lines have a rotation of 0
  // and 90 degrees, and without a SIZE line the page is 612 by 792 points, which gives 1275 by
  // 1650 pixels at 150 dots per inch.
  CommandRunner runner(as_bytes("%PDF-1.4\n%%KELP_PDF_V2%%\nENC:7077\nPAGE:0::::\nPAGE:90::::\n"));
  EXPECT_EQ(runner.run("in.pdf").error_output, "PDF Error: Invalid PDF password\n");
  // Scaling keeps the shape: with the long side at 100 the width is 1275 * 100 / 1650 = 77, and
  // with the width at 100 the height is 1650 * 100 / 1275 = 129. In the last case the zero leaves
  // the size unscaled, and -H 5000 is cut to the page's 1650.
  const std::pair<const char*, const char*> cases[] = {
      {"", "P6\n1275 1650\n255\n\n__IMG__:fmt=PPM;w=1275;h=1650;cs=sRGB"},
      {"-f 2 -mono", "P4\n1650 1275\n\n__IMG__:fmt=PBM;w=1650;h=1275;cs=Gray"},
      {"-scale-to 100 -png", "fmt=PNG;w=77;h=100;cs=sRGB"},
      {"-scale-to-x 100 -scale-to-y -1", "w=100;h=129;cs=sRGB"},
      {"-scale-to-x 0 -scale-to-y 100 -W 10 -H 5000", "w=10;h=1650;cs=sRGB"}};
  for (const auto& [arguments, ending] : cases) {
    EXPECT_THAT(runner.run(fmt::format("-upw pw -singlefile {} in.pdf", arguments)).standard_output,
                EndsWith(ending));
  }
  EXPECT_EQ(runner.run("-upw pw -svg in.pdf").error_output,
            "PDF raster limit or invalid or unsupported content stream\n");
}

TEST(PageText, APdfWithTheMarkerIsStillAPdf) {
  std::string file(as_text(blank_pages(1)));
  file.insert(file.find('\n') + 1, "%%PAGE%%\n");
  CommandRunner runner(as_bytes(file));
  EXPECT_EQ(vfs::decode_escaped_bytes(runner.run("-gray -r 7.2 in.pdf").standard_output),
            "P5\n1 2\n255\n\xFF\xFF");
}

TEST(PageText, ReadsMarkedUpPages) {
  EXPECT_FALSE(commands::is_page_text_document(as_bytes("%PDF-\n%%PAGE%%\r\n")));
  // The doubly escaped less-than sign is decoded twice, down to the bare character. The BR tag
  // becomes a line break and the other tags vanish, while the href keeps its entity as written.
  // The later header line decides the version.
  const auto model = commands::parse_page_text_document(
      as_bytes("%PDF-1.1\n%%PAGE%%\n<he<head></head>ad><a href='x&amp;'></head><P a>&amp;lt; <td>b<BR "
               "/>c<p/>d\n%PDF- 2 \n%%PAGE%%\n"));
  EXPECT_EQ(model.version, "2");
  ASSERT_EQ(model.pages.size(), 2U);
  EXPECT_EQ(model.pages[0].text, "< b\ncd");
  EXPECT_THAT(model.pages[0].aux_texts, ElementsAre("x&amp;"));
  EXPECT_EQ(model.pages[1].text, "");
}

TEST(PageText, ReadsHeaderLines) {
  // Names and texts are in hexadecimal, as in 42 for B, and fields that do not parse are passed
  // over or get a default: the INFO value 42zz+9 gives B and a tab, the PMEDIA width x becomes 10,
  // and the record with a y gets 24. The empty ALL drops the author before it, the title after it
  // wins over TITLE, and VER wins over the header line. The record 1,2 and the line PAGE:1:2 are
  // too short to count.
  const auto model = commands::parse_page_text_document(as_bytes(
      "VER:9\n%PDF-1.1\n%%KELP_PDF_V2%%\r\n__EXIF__:Author=gone\n__EXIF__:ALL=\n__EXIF__:Title=T\nTITLE:41\n"
      "INFO:415554484f52:42zz+9\nSIZE:10:2:3\nPMEDIA:2:x:5:1,2,no,3,4\nBM:43:1:2:3\nATT:::44:ff\n"
      "PAGE:x:48::1,y,z;1,2:61;\nPAGE:1:2\n"));
  EXPECT_EQ(model.version, "9");
  EXPECT_EQ(model.title, "T");
  EXPECT_EQ(model.author, "B\t");
  EXPECT_EQ(model.page_size, (pdf::PageSize{10, 792}));
  EXPECT_EQ(model.page_geometry.at(2), (pdf::PageMedia{{10, 5}, Rect{1, 2, 3, 4}}));
  EXPECT_THAT(model.outline, ElementsAre(pdf::OutlineEntry{"C", "1", "2:3"}));
  EXPECT_THAT(model.attachments, ElementsAre(pdf::Attachment{"", "", "D", {0xFF}}));
  ASSERT_EQ(model.pages.size(), 1U);
  EXPECT_THAT(model.pages[0].aux_records, ElementsAre(pdf::PageRecord{1, 24, "z"}));
  EXPECT_THAT(model.pages[0].aux_texts, ElementsAre("a", ""));
}

}  // namespace
}  // namespace vexa::test
