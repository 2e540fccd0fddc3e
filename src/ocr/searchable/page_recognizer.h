#pragma once

#include "ocr/searchable/page_rasteriser.h"
#include "ocr/searchable/text_layer_pass.h"

namespace vexa::ocr {

struct PageReading {
  std::string text;
  OcrPageRecord record;
};

// Takes one page after the other from its drawing to its words: it renders the page, improves the raster as
// the options ask, changes the page to match, and runs the engine.
class PageRecognizer {
 public:
  // The rasteriser's file has the pages of `document`. The document and the job must outlive this. Unless a
  // finer raster is asked for, pages are drawn to `image_fit`: that of the image that they show.
  PageRecognizer(pdf::EditableDocument& document, PageRasteriser rasteriser, const PdfJob& job,
                 const PixelFit& image_fit = {})
      : document_(document),
        rasteriser_(std::move(rasteriser)),
        job_(job),
        image_fit_(image_fit),
        stop_(job.deadline.stop_test()) {}

  // Pages are numbered from 1.
  Result<PageReading> recognize_page(std::uint32_t number);

 private:
  struct Drawing {
    RasterScale scale;
    double picture_dpi = 0;
  };

  Result<Drawing> plan_drawing(pdf::ObjectId page) const;
  Result<Image> turn_upright(pdf::ObjectId page, Image raster, std::uint32_t dpi);
  Result<Image> improve_visibly(Image raster, std::uint32_t dpi) const;
  Result<Rect> replace_page(pdf::ObjectId page, const Image& raster, const Rect& media_box);

  pdf::EditableDocument& document_;
  PageRasteriser rasteriser_;
  const PdfJob& job_;
  PixelFit image_fit_;
  StopTest stop_;
  std::uint64_t page_image_bytes_ = 0;
};

}  // namespace vexa::ocr
