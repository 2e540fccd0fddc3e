// What all our layers add to the engine: validation, PNG decoding, polling and collecting the outputs.
#include <tesseract/baseapi.h>

#include <memory>

#include "ocr/recognition/recognition.h"
#include "ocr/request/builtin_models.h"
#include "support/ratio.h"
#include "support/results.h"
#include "support/text_page.h"

namespace {

using namespace vexa;

// Runs the same dense page through the full recognition call and through Tesseract directly, and
// compares the times. Both use the built-in English model and this resolution. The full call
// starts from the PNG, the bare engine from pixels decoded beforehand, so decoding counts as a
// cost of the layers.
constexpr int dpi = 300;

// A letter-size page of 10-point text.
test::TextPage dense_page() {
  test::TextPage page{.width = 2550};
  for (int line = 1; line <= 61; ++line) {
    page.lines.push_back(fmt::format(
        "On day {} the ferry left the northern harbour with {} passengers, four crates of oranges and the "
        "morning post, and returned before dark.",
        line, 37 * line));
  }
  return page;
}

std::size_t bare_engine(const ocr::ImageView& image) {
  const ByteView model = ocr::builtin_english_model();
  tesseract::TessBaseAPI api;
  // The model is handed over from memory with its size, so no trained-data file is looked up on
  // disk.
  api.Init(as_text(model).data(), model.size(), "eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, nullptr, nullptr,
           true, nullptr);
  api.SetPageSegMode(tesseract::PSM_AUTO);
  api.SetImage(image.pixels.data(), image.size.width, image.size.height, bytes_per_pixel(image.layout),
               image.row_bytes());
  // Must follow `SetImage`, because the resolution applies to the image already set.
  api.SetSourceResolution(dpi);
  api.Recognize(nullptr);
  // TSV and hOCR are made although just the text's length is returned, so that their cost is part
  // of the yardstick.
  const std::unique_ptr<char[]> text(api.GetUTF8Text()), tsv(api.GetTSVText(0)), hocr(api.GetHOCRText(0));
  return std::string_view(text.get()).size();
}

}  // namespace

int main() {
  const Bytes png = test::draw_png(dense_page());
  const ocr::Image pixels = test::must(ocr::decode_image(png));
  const ocr::ImageInput file = ByteView(png);
  const ocr::EngineRequest request{.dpi = dpi,
                                   .language = ocr::english_language,
                                   .model = ocr::builtin_english_model(),
                                   .cancel_flag = std::make_shared<CancellationToken>()};
  // The layers may add a tenth to the engine's time.
  bench::compare(
      {.work = "recognize, dense 300-dpi PNG",
       .against = "the bare engine on its pixels",
       .at_most = 1.10,
       .rounds = 5},
      [&] {
        return test::must(run_recognition_and_render({&file, 1}, request)).text.size();
      },
      [&] { return bare_engine(pixels.view()); });
}
