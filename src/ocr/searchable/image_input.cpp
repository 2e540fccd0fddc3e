/*
 * Wraps one PNG or JPEG image in a PDF of a single page, sized from the image's resolution. The
 * cheap tests of pixel count and resolution come before decoding, so an image that fails them is
 * never decoded. The decoded pixels are then moved into the document, compressed and drawn over
 * the whole page. The job supplies the limits, the deadline and the options.
 */
#include "ocr/searchable/image_input.h"

#include "base/number_text.h"
#include "ocr/image/image_file.h"
#include "ocr/image/image_format.h"
#include "ocr/text_layer/page_image.h"
#include "ocr/text_layer/page_placement.h"
#include "pdf/edit/compress_streams.h"
#include "pdf/edit/new_document.h"
#include "pdf/edit/write_document.h"

namespace vexa::ocr {
namespace {

// Cameras and screenshot tools write 72 or 96 without knowing the size of what they show.
constexpr double highest_placeholder_dpi = 96;

Failure invalid_image(std::string_view reason) { return fail("Invalid input image: {}", reason); }

Result<Density> image_density(const ImageFile& file, const PdfOptions& options) {
  // The caller's value serves both axes and overrides the file, even at 96 or below.
  if (options.image_dpi) return Density{1.0 * *options.image_dpi, 1.0 * *options.image_dpi};
  // 96 itself is refused, and both axes must pass.
  const auto is_plausible = [](double dpi) { return dpi > highest_placeholder_dpi && dpi <= max_pdf_dpi; };
  const Density density = shown_density(file).value_or(Density{});
  if (!is_plausible(density.x) || !is_plausible(density.y))
    return invalid_image("missing or implausible resolution; use --image-dpi");
  return density;
}

Result<Image> decode_opaque(ImageFile& file, const PdfJob& job) {
  Result<Image> image =
      decode_shown(file, DecodeLimits::for_pixels(job.request.limits.max_pixels, job.deadline.stop_test()));
  // Comes before the look at the decoder's error, so a decode stopped by the deadline or a
  // cancellation is reported as such and not as an invalid image.
  TRY(job.check_deadline());
  if (!image) return invalid_image(image.error().message);
  if (image->layout == PixelLayout::rgba) return invalid_image("remove the alpha channel before OCR");
  return image;
}

Result<pdf::EditableDocument> one_page_document(Image image, Density density, const StopTest& stop) {
  // Pixels become points: 2550 by 3300 pixels at 300 dpi give 612 by 792. This must precede the
  // move of `image` below.
  const Rect box{0, 0, image.size.width * points_per_inch / density.x,
                 image.size.height * points_per_inch / density.y};
  pdf::NewDocument file("1.7");
  const pdf::ObjectId scan = add_rgb_image(file.document(), std::move(image));
  TRY(compress_stream(file.document(), scan, stop));
  // PDF draws an image in a unit square, which the `cm` matrix stretches to the page box. The name
  // "Scan" must match the one in the page's resources.
  const pdf::ObjectId content = file.document().add_stream(
      {}, to_bytes(fmt::format("q {} 0 0 {} 0 0 cm /Scan Do Q", number_text(box.x1), number_text(box.y1))));
  file.add_page(box, {{"Resources", xobject_resources("Scan", scan)}, {"Contents", content}});
  return std::move(file).finish();
}

}  // namespace

bool is_image_input(ByteView input) {
  const std::optional<GuessedFormat> guess = guess_image_format(input);
  return guess && (guess->format == ImageFormat::png || guess->format == ImageFormat::jpeg);
}

Result<ImageDocument> image_to_pdf(ByteView input, const PdfJob& job) {
  const Result<std::unique_ptr<ImageFile>> opened = open_image(input);
  if (!opened) return invalid_image(opened.error().message);
  ImageFile& file = **opened;
  const std::uint64_t pixels = file.size().pixel_count();
  // Zero pixels fail with the same message as too many; a count equal to the limit passes.
  if (pixels == 0 || pixels > job.request.limits.max_pixels) return fail(pixel_limit_exceeded);
  const Density density = TRY(image_density(file, job.options));
  Image image = TRY(decode_opaque(file, job));
  // The axis with the higher density keeps its pixel count and the other gets -1; equal densities
  // keep both. A width of 2550 at 300 by 200 dpi gives 2550 and -1. The sizes are taken here
  // because `image` is moved away next.
  const PixelFit fit{density.x >= density.y ? std::int64_t{image.size.width} : -1,
                     density.y >= density.x ? std::int64_t{image.size.height} : -1};
  return ImageDocument{
      TRY(write_document(TRY(one_page_document(std::move(image), density, job.deadline.stop_test())),
                         job.working_bytes())),
      fit};
}

}  // namespace vexa::ocr
