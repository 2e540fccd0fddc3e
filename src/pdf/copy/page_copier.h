// Copies pages of a document into a new PDF file.
#pragma once

#include <cstdint>
#include <optional>

#include "base/arithmetic.h"
#include "pdf/copy/crop_area.h"
#include "pdf/reader/page_tree.h"

namespace vexa::pdf {

struct CopySource {
  PdfDocument& document;
  const PageCollection& pages;
  const PdfObject& catalog;
  const Dictionary& info;  // Becomes the information dictionary of the copy.
};

struct PageSelection {
  // Indexes, counted from 0. The end is not included.
  std::uint64_t first = 0;
  std::uint64_t end = 0;

  // By page number, counted from 1. Both together select nothing.
  bool odd_only = false;
  bool even_only = false;
};

struct CopyOptions {
  std::optional<CropArea> crop;
  std::uint64_t output_byte_limit = unlimited;
};

// An unencrypted PDF 1.7 file with the selected pages, all that they refer to, their form fields and the
// optional-content properties; nothing else of the catalog is carried over. Refuses XFA forms. The working
// memory that it takes stays charged to the document's pool.
Result<Bytes> copy_pages_to_pdf(const CopySource& source, const PageSelection& selection,
                                const CopyOptions& options = {});

}  // namespace vexa::pdf
