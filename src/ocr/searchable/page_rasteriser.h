#pragma once

#include <memory>

#include "commands/render_command.h"
#include "ocr/image/image.h"
#include "ocr/searchable/page_geometry.h"
#include "ocr/searchable/pdf_job.h"

namespace vexa::ocr {

// Draws the pages of one file by running the render command in a private file system.
class PageRasteriser {
 public:
  // The job must outlive the result. The file system shares the file rather than copy it.
  static Result<PageRasteriser> open(std::shared_ptr<const Bytes> file, const PdfJob& job);

  // The page's MediaBox, upright and in RGB. Pages are numbered from 1, and each has a budget of its own.
  Result<Image> rasterise_page(std::uint32_t page, const RasterScale& scale);

 private:
  PageRasteriser(std::shared_ptr<const Bytes> file, const PdfJob& job,
                 std::shared_ptr<vfs::FileSystem> file_system)
      : file_(std::move(file)),
        job_(job),
        file_system_(std::move(file_system)),
        session_{codecs::PngCompression::stored, *file_} {}

  Status run_command(std::uint32_t page, const RasterScale& scale);

  std::shared_ptr<const Bytes> file_;
  const PdfJob& job_;
  std::shared_ptr<vfs::FileSystem> file_system_;
  commands::RenderSession session_;
};

}  // namespace vexa::ocr
