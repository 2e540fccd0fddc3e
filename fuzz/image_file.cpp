// A PNG, JPEG, TIFF, WebP, BMP or PNM file.

#include "ocr/image/image_file.h"
#include "harness.h"

namespace vexa::fuzz {

void fuzz_one(ByteView input, const StopTest& stop) {
  ignore(ocr::detect_image_density(input));
  const auto file = ocr::open_image(input);
  if (!file) return;
  do {
    if (auto image = ocr::decode_shown(**file, {byte_limit, stop}))
      ocr::flatten_alpha_on_white(std::move(*image));
  } while (stop() && (*file)->next_page().value_or(false));
}

}  // namespace vexa::fuzz
