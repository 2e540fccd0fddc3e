#include "ocr/searchable/page_recognizer.h"

#include "ocr/engine/prepared_engine.h"
#include "ocr/recognition/recognition.h"
#include "ocr/searchable/page_geometry.h"
#include "ocr/searchable/page_orientation.h"
#include "ocr/searchable/preprocess/preprocess.h"
#include "ocr/text_layer/page_image.h"
#include "pdf/edit/classic_file.h"
#include "pdf/edit/compress_streams.h"

namespace vexa::ocr {
namespace {

// A page without colour gives the same results from one channel, and sooner.
Image gray_if_colorless(Image rgb) {
  for (std::size_t i = 0; i < rgb.pixels.size(); i += 3) {
    if (rgb.pixels[i] != rgb.pixels[i + 1] || rgb.pixels[i] != rgb.pixels[i + 2]) return rgb;
  }
  return convert_image(std::move(rgb), PixelLayout::gray);
}

}  // namespace

Result<PageReading> PageRecognizer::recognize_page(std::uint32_t number) {
  const PdfOptions& options = job_.options;
  const pdf::ObjectId page = document_.pages[number - 1];
  Rect media_box = TRY(page_media_box(document_, page));
  const Drawing drawing = TRY(plan_drawing(page));
  const std::uint32_t dpi = drawing.scale.dpi;

  Image raster = gray_if_colorless(TRY(rasteriser_.rasterise_page(number, drawing.scale)));
  if (options.rotate_pages) raster = TRY(turn_upright(page, std::move(raster), dpi));
  raster = TRY(improve_visibly(std::move(raster), dpi));
  if (job_.replaces_pages()) media_box = TRY(replace_page(page, raster, media_box));
  if (options.clean && !options.clean_final) raster = TRY(remove_specks(std::move(raster), stop_));

  const ImageInput input = raster.view();
  RecognitionOutput output = TRY(run_recognition_and_render({&input, 1}, TRY(job_.page_request(dpi))));
  return PageReading{std::move(output.text),
                     {page, media_box, {std::move(output.tsv), output.height, drawing.picture_dpi}}};
}

// A page that shows an image is drawn at the image's own size, which a whole resolution would miss by a pixel
// when the density is not whole, as a density per metre seldom is.
Result<PageRecognizer::Drawing> PageRecognizer::plan_drawing(pdf::ObjectId page) const {
  const std::uint32_t estimate = TRY(estimate_page_dpi(document_, page, job_.edit_limits()));
  RasterScale scale{std::max(estimate, job_.options.oversample)};
  if (scale.dpi == estimate) scale.fit = image_fit_;
  const RasterSize size = TRY(page_raster_size(document_, page, scale));
  if (size.pixels > static_cast<double>(job_.request.limits.max_pixels))
    return fail("PDF page pixel limit exceeded");
  return Drawing{scale, size.dpi};
}

Result<Image> PageRecognizer::turn_upright(pdf::ObjectId page, Image raster, std::uint32_t dpi) {
  const int degrees = TRY(detect_page_orientation(raster.view(), TRY(job_.page_request(dpi)),
                                                  job_.options.rotate_pages_threshold));
  if (degrees == 0) return raster;
  TRY(turn_page(document_, page, degrees));
  return rotate_page_image(raster.view(), degrees, stop_);
}

Result<Image> PageRecognizer::improve_visibly(Image raster, std::uint32_t dpi) const {
  if (job_.options.remove_background) raster = TRY(normalize_background(std::move(raster), dpi, stop_));
  if (job_.options.deskew) {
    const float angle = TRY(detect_deskew_angle(raster.view(), TRY(job_.page_request(dpi))));
    raster = TRY(deskew_page_image(std::move(raster), angle, stop_));
  }
  if (job_.options.clean_final) raster = TRY(remove_specks(std::move(raster), stop_));
  TRY(stop_());
  return raster;
}

// The samples of every page cannot wait for the end: they are dropped or compressed at once, and where they
// must stay as they are, the call ends when no output could hold them.
Result<Rect> PageRecognizer::replace_page(pdf::ObjectId page, const Image& raster, const Rect& media_box) {
  const ReplacedPage replaced = TRY(replace_page_with_image(document_, page, raster.view(), media_box));
  if (!job_.writes_pdf()) {
    document_.set_object(replaced.image, {});
    return replaced.media_box;
  }
  if (job_.options.optimize > 0) TRY(compress_stream(document_, replaced.image, stop_));
  page_image_bytes_ += document_.find_stream(replaced.image)->stream->size();
  const bool may_shrink_later = job_.options.optimize > 1;
  if (!may_shrink_later &&
      page_image_bytes_ > std::max(job_.request.limits.max_output_bytes, job_.working_bytes()))
    return fail(pdf::pdf_output_exceeded);
  return replaced.media_box;
}

}  // namespace vexa::ocr
