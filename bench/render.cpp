// A whole run of the render command against one of `mutool draw`, both from a PDF file to a PNM file.
#include "codecs/fax/encoder.h"
#include "codecs/jbig2_builder.h"
#include "codecs/jpeg/encoder.h"
#include "support/host.h"
#include "support/pdf_builder.h"
#include "support/ratio.h"

namespace vexa::bench {
namespace {

using test::PdfBuilder;

// A US Letter page at 300 dots per inch.
constexpr int scan_width = 2550;
// The page's 612 by 792 points at 300/72 pixels a point give 2550 by 3300.
constexpr int scan_height = 3300;
// Bytes in a row of one-bit pixels, padded to a whole byte: 319.
constexpr int scan_stride = (scan_width + 7) / 8;

PdfBuilder letter_page(std::string_view content, std::string_view resources) {
  return PdfBuilder::one_page(content, fmt::format("/MediaBox [0 0 612 792] /Resources << {} >>", resources));
}

// The quote operator moves down a line before it shows its string, so with a leading of 10.5 the
// baselines run from 749.5 down to 25 and the 70 lines stay on the page.
PdfBuilder text_page() {
  std::string content = "BT /F 9 Tf 10.5 TL 40 760 Td";
  for (int line = 0; line < 70; ++line) {
    content += fmt::format(
        " ({}: The quick brown fox jumps over the lazy dog, while five wizards box and a sphinx of black "
        "quartz "
        "judges my vow to pack {} liquor jugs.) '",
        line, line * 37);
  }
  return letter_page(content + " ET",
                     "/Font << /F << /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >> >>");
}

// An image fills the unit square, which the matrix stretches over the whole page. The resources
// name object 5, so the image stream has to be added under that number.
PdfBuilder scanned_page(std::string_view entries, ByteView data) {
  return letter_page("612 0 0 792 0 0 cm /I Do", "/XObject << /I 5 0 R >>")
      .stream(5, fmt::format("/Subtype /Image /Width {} /Height {} {}", scan_width, scan_height, entries),
              data);
}

// A failing command throws, so that a run that stopped early is not timed as a fast one.
std::string run(const std::string& command) {
  test::ProgramOutput result = test::run_program(command);
  if (result.status != 0) throw std::runtime_error("failed: " + command);
  return std::move(result.output);
}

// The last `size` bytes of a PNM file, which are its samples.
Bytes scan_of(const std::string& path, std::string_view format, std::size_t size) {
  // Counting from the end skips the header without having to parse it.
  return to_bytes(as_bytes(run(fmt::format("mutool draw -q -r 300 -F {} -o - {}", format, path))).last(size));
}

// One generic region under template 0 (T.88, 6.2.5.3) with its usual adaptive pixels.
Bytes jbig2_encode(ByteView rows) {
  // Five pixels two rows up, seven one row up and four to the left make the 16 of the context. The
  // outer two in both upper rows are the adaptive ones.
  std::vector<codecs::jbig2::Offset> neighbours;
  for (int dx = -2; dx <= 2; ++dx) neighbours.push_back({dx, -2});
  for (int dx = -3; dx <= 3; ++dx) neighbours.push_back({dx, -1});
  for (int dx = -4; dx < 0; ++dx) neighbours.push_back({dx, 0});
  const codecs::jbig2::Jbig2Bitmap bitmap{scan_width, scan_height, to_bytes(rows)};
  // Serves two segments. Both begin with width and height (2550 is 000009F6), followed by zeros
  // that mean an unknown resolution in the page information and the top left corner in the region.
  const std::string frame = fmt::format("{:08X} {:08X} 00000000 00000000 00", scan_width, scan_height);
  // Segment type 48 is the page information and 38 an immediate generic region. The byte pairs
  // after the region's flags are the adaptive pixels: 03FF is 3 right and 1 up, FEFE is 2 left and
  // 2 up.
  return test::Jbig2Stream()
      .segment(48, {}, frame + "0000")
      .segment(38, {}, frame + "00 03FF FDFF 02FE FEFE",
               test::MqEncoder().pixels(bitmap, neighbours).finish())
      .bytes;
}

Bytes jpeg_encode(ByteView rgb) {
  Bytes rgba;
  // The encoder is given four channels, so opaque alpha is added. The input's length must be a
  // multiple of three.
  for (std::size_t i = 0; i < rgb.size(); i += 3)
    rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
  return codecs::encode_jpeg({.image = {scan_width, scan_height, rgba}}).value();
}

void compare_on(std::string_view work, const PdfBuilder& file, int resolution, double at_most) {
  const test::ScratchDirectory scratch;
  const std::string input = scratch.add("page.pdf", file.bytes());
  // Both sides are whole commands, so starting the process, reading the PDF and writing the image
  // are timed too.
  compare(
      {.work = work, .against = "mutool draw", .at_most = at_most},
      [&] {
        return run(fmt::format("{} {} {} -r {}", VEXA_RENDER_DRIVER, input, scratch.path(""), resolution));
      },
      [&] {
        return run(
            fmt::format("mutool draw -q -r {} -o {} {} 2>&1", resolution, scratch.path("other.ppm"), input));
      });
}

void compare_all() {
  const test::ScratchDirectory scratch;
  const std::string text = scratch.add("text.pdf", text_page().bytes());
  // The scans are the text page drawn by `mutool`, so the bilevel and JPEG cases show the same
  // dense text. This happens once, outside the timing.
  const Bytes bits = scan_of(text, "pbm", scan_stride * scan_height);
  const std::string bilevel = "/ColorSpace /DeviceGray /BitsPerComponent 1 ";

  const Bytes fax = codecs::ccitt_encode(bits, scan_width, codecs::FaxEncoding::group4, unlimited).value();
  // A negative K means Group 4. Columns must be given, since the filter otherwise assumes 1728.
  const std::string fax_filter =
      fmt::format("/Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns {} >>", scan_width);
  compare_on("render a 300-dpi Group 4 scan", scanned_page(bilevel + fax_filter, fax), 300, 2);
  compare_on("render a 300-dpi JBIG2 scan",
             scanned_page(bilevel + "/Filter /JBIG2Decode", jbig2_encode(bits)), 300, 2);
  const Bytes jpeg = jpeg_encode(scan_of(text, "ppm", 3 * scan_width * scan_height));
  compare_on("render a 300-dpi JPEG scan",
             scanned_page("/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode", jpeg), 300, 2);
  compare_on("render dense text at 400 dpi", text_page(), 400, 4);
}

}  // namespace
}  // namespace vexa::bench

int main() { vexa::bench::compare_all(); }
