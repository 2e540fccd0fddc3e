/*
 * Turns one page of a document into the bytes of an image file. The page's attributes give a
 * layout, the layout sizes a canvas, the page is painted onto it through a raster device, and the
 * finished pixels go to the encoder for the requested format. Each stage runs only if the one
 * before it succeeded. The encoder works on a view of the painted pixels, not a copy, and may
 * change them on the way.
 */
#include "pdf/raster/page_renderer.h"

#include "pdf/content/page_painter.h"
#include "pdf/raster/page_layout.h"
#include "pdf/raster/postscript_page.h"
#include "pdf/raster/raster_device.h"

namespace vexa::pdf {
namespace {

using codecs::ColorMode;
using codecs::ImageFormat;

// A file without an alpha channel would show the bare canvas as black.
bool keeps_transparency(const PageOutputOptions& options) {
  const PageFormat format = options.format;
  return options.transparent &&
         (format == PageFormat::png || format == PageFormat::rgba || format == PageFormat::tiff);
}

Result<std::vector<Pixel>> paint_pixels(PdfDocument& document, FontCache& fonts, const PageContent& content,
                                        const PageLayout& layout, const PageOutputOptions& options) {
  WorkBudget work(options.work_limit(), document.pool(), document.stop_test());
  RasterCanvas canvas({.width = layout.width,
                       .height = layout.height,
                       .onto_white = !keeps_transparency(options),
                       .vector_antialias = options.vector_antialias,
                       .byte_limit = options.output_byte_limit},
                      work);
  // Set before painting starts, so that marks beyond the page are cut off and a crop margin stays
  // bare.
  canvas.compositing().clip = Clip(layout.page_pixels);
  RasterDevice device(canvas, layout.page_to_pixels, options.antialias);
  TRY(paint_page(document, fonts, content, device));
  TRY(device.finish());
  TRY(document.check_limits());
  // The pixels are taken only after painting, finishing and the check of the document's limits
  // have succeeded, so a partly drawn page is not returned.
  return std::move(canvas).take_pixels();
}

void reduce_to_gray(std::span<Pixel> pixels, ColorMode mode) {
  for (Pixel& pixel : pixels) {
    std::uint8_t gray = codecs::gray_value(pixel.red, pixel.green, pixel.blue);
    // A gray of 127 turns black and 128 turns white.
    if (mode == ColorMode::mono) gray = gray >= 128 ? 255 : 0;
    pixel = {gray, gray, gray, pixel.alpha};
  }
}

// Hands a finished page to the writer of its format.
class PageEncoder {
 public:
  // pixels_ and image_ refer to the same buffer of the caller, so a change made through the first
  // is seen by encoders reading the second. The buffer and the options must outlive the encoder.
  PageEncoder(std::span<Pixel> pixels, const PageLayout& layout, const PageOutputOptions& options,
              StopTest stop)
      : pixels_(pixels),
        image_{static_cast<std::size_t>(layout.width),
               static_cast<std::size_t>(layout.height),
               {reinterpret_cast<const std::uint8_t*>(pixels.data()), pixels.size_bytes()}},
        resolution_(layout.resolution),
        options_(options),
        stop_(std::move(stop)) {}

  Result<Bytes> encode() {
    switch (options_.format) {
      case PageFormat::ppm: return png_or_pnm(ImageFormat::ppm);
      case PageFormat::pgm: return png_or_pnm(ImageFormat::pgm);
      case PageFormat::pbm: return png_or_pnm(ImageFormat::pbm);
      case PageFormat::png: return png_or_pnm(ImageFormat::png);
      case PageFormat::rgba: return png_or_pnm(ImageFormat::png_rgba);
      case PageFormat::jpeg: return jpeg();
      case PageFormat::tiff: return tiff();
      case PageFormat::ps: return postscript(PostScriptKind::document);
      case PageFormat::eps: return postscript(PostScriptKind::encapsulated);
      case PageFormat::svg: break;
    }
    // Reached when svg breaks out of the switch, since it has no pixels to encode.
    return fail("not a raster format");
  }

 private:
  Result<Bytes> png_or_pnm(ImageFormat format) const {
    // The colour mode is handed to the encoder, so the pixels are not reduced here as they are for
    // JPEG.
    codecs::ImageFileOptions file{
        .format = format, .color_mode = options_.colour_mode, .compression = options_.png_compression};
    // Only png gets the resolution; rgba takes the same path without it.
    if (format == ImageFormat::png) file.resolution = resolution_;
    return codecs::encode_png_or_pnm(image_, file, options_.output_byte_limit, stop_);
  }

  Result<Bytes> jpeg() {
    // The JPEG options below carry no colour mode, so gray and mono are written into the pixels
    // beforehand. This overwrites the caller's colours.
    if (options_.colour_mode != ColorMode::rgb) reduce_to_gray(pixels_, options_.colour_mode);
    // JFIF stores densities in 16 bits, so higher resolutions are capped at 65535.
    return codecs::encode_jpeg({.image = image_,
                                .color = options_.jpeg_colour,
                                .quality = options_.jpeg_quality,
                                .optimize = options_.jpeg_optimize,
                                .progressive = options_.jpeg_progressive,
                                .x_density = saturating_cast<std::uint16_t>(resolution_.x),
                                .y_density = saturating_cast<std::uint16_t>(resolution_.y)},
                               options_.output_byte_limit, stop_);
  }

  Result<Bytes> tiff() const {
    using codecs::TiffColor;
    // A compression that was not recognised fails here, before encoding begins.
    const auto compression = TRY(required(options_.tiff_compression, "unknown TIFF compression"));
    // Transparency wins over the colour mode: a transparent page in gray or mono mode is still
    // written as rgba.
    const TiffColor color = options_.transparent                      ? TiffColor::rgba
                            : options_.colour_mode == ColorMode::gray ? TiffColor::gray
                            : options_.colour_mode == ColorMode::mono ? TiffColor::mono
                                                                      : TiffColor::rgb;
    return codecs::encode_tiff(
        image_, {.color = color, .resolution = resolution_, .compression = compression, .dither = true},
        options_.output_byte_limit, stop_);
  }

  Result<Bytes> postscript(PostScriptKind kind) const {
    return write_postscript_page(image_, kind, resolution_, options_.output_byte_limit, stop_);
  }

  std::span<Pixel> pixels_;
  codecs::RgbaView image_;
  codecs::Resolution resolution_;
  const PageOutputOptions& options_;
  StopTest stop_;
};

}  // namespace

Result<Bytes> render_page_raster(PdfDocument& document, FontCache& fonts, const PageCollection& pages,
                                 std::size_t index, const PageOutputOptions& options) {
  if (index >= pages.page_ids.size()) return fail("no such page");
  const PdfObject page = TRY(fetch_page(document, pages, index));
  // The layout enforces the size limits, so an oversized page fails before a canvas is made for
  // it.
  const PageLayout layout = TRY(lay_out_page(read_page_attributes(document, pages, index, page), options));
  const PdfObject resources = TRY(inherited_attribute(document, pages, index, page, "Resources"));
  // The content points at `resources`, which must therefore live until painting is done. A null
  // pointer stands for a page without resources.
  const PageContent content{page, resources.is_null() ? nullptr : &resources, !options.hide_annotations};
  std::vector<Pixel> pixels = TRY(paint_pixels(document, fonts, content, layout, options));
  return PageEncoder(pixels, layout, options, document.stop_test()).encode();
}

}  // namespace vexa::pdf
