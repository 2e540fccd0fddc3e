// The engine must be able to read what the renderer draws.
#include "commands/command_runner.h"
#include "ocr/recognition/recognition.h"
#include "ocr/request/builtin_models.h"
#include "support/host.h"

namespace vexa::ocr {
namespace {

using namespace test;

// Has a Python script write a font of the given kind to a scratch file. The bytes are read before
// the scratch directory goes out of scope, so the caller needs no file.
Bytes font_program(const char* kind) {
  const ScratchDirectory scratch;
  const std::string path = scratch.path("font");
  run_program(
      fmt::format("/usr/bin/python3 {}/tests/pdf/fonts/font_judge.py {} {}", VEXA_SOURCE_DIR, kind, path));
  return read_file(path);
}

// Draws one line of text for each font on a single page, renders the page through the command, and
// compares the recognised words with those drawn.
TEST(RenderedText, APangramIsReadBackInEveryKindOfFont) {
  const std::string pangram = "The quick brown fox jumps over the lazy dog";
  // The embedded fonts take their widths from this name. They have no space, so words are set apart by gaps.
  std::vector<std::string> fonts = {
      "/Subtype /TrueType /BaseFont /Helvetica /FontDescriptor << /FontFile2 5 0 R >>",
      "/Subtype /Type1 /BaseFont /Helvetica /FontDescriptor << /FontFile3 6 0 R >>"};
  // These have no font file, so the renderer must supply the shapes itself. They are the standard
  // 14 fonts without Symbol and ZapfDingbats, which hold no Latin letters.
  for (const char* face : {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique", "Helvetica",
                           "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique", "Times-Roman",
                           "Times-Bold", "Times-Italic", "Times-BoldItalic"}) {
    fonts.push_back(fmt::format("/Subtype /Type1 /BaseFont /{}", face));
  }
  std::string resources;
  // T* moves down 20 points before each line, so the 14 baselines run from 280 down to 20 and stay
  // on a page 300 points high. A longer list of fonts needs a taller page.
  std::string content = "BT 20 TL 0.5 Tc 10 300 Td ";
  std::string expected;
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    resources += fmt::format("/F{} << /Encoding /WinAnsiEncoding {} >> ", i, fonts[i]);
    // Each space becomes a TJ adjustment of -450, which moves 0.45 * 12 = 5.4 points to the right.
    content += fmt::format("/F{} 12 Tf T* [({})] TJ ", i, replace_all(pangram, " ", ") -450 ("));
    expected += pangram + "\n";
  }
  CommandRunner runner(
      PdfBuilder::one_page(content + "ET",
                           fmt::format("/MediaBox [0 0 360 300] /Resources << /Font << {} >> >>", resources))
          .stream(5, "", font_program("truetype"))
          .stream(6, "/Subtype /Type1C", font_program("cff"))
          .bytes());
  // Requiring empty error output catches a font that is drawn with a complaint.
  ASSERT_EQ(runner.run("-r 200 -gray -singlefile in.pdf page").error_output, "");

  const std::string page = runner.read("/page.pgm");
  const RecognitionOutput output =
      must(run_recognition_and_render(std::vector<ImageInput>{as_bytes(page)},
                                      {.language = "eng", .model = builtin_english_model(), .psm = 6}));
  // Comparing word lists ignores spacing and line breaks but still checks the order; the full text
  // is printed on failure.
  EXPECT_EQ(split_white_space(output.text), split_white_space(expected)) << output.text;
}

}  // namespace
}  // namespace vexa::ocr
