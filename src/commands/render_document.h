#pragma once

#include <memory>
#include <optional>
#include <string>

#include "pdf/fonts/font_cache.h"
#include "pdf/reader/document_model.h"

namespace vexa::commands {

// A PDF file that is open for drawing or copying its pages.
struct RenderDocument {
  pdf::PdfDocument document;
  pdf::PageCollection pages;
  pdf::FontCache fonts;

  // These two are filled by read_document_info.
  pdf::PdfObject catalog;
  pdf::Dictionary info;  // At most Producer, Title, Author, Subject, Keywords and Creator, in this order.
};

// Checks the catalog and the page tree, mends the catalog of a recovered file, and reads the information
// entries.
Status read_document_info(RenderDocument& pdf);

// The input file of the render command. It stays where it is, because the document borrows its bytes.
class RenderInput {
 public:
  // Reads a PDF or, failing that, a page-text document.
  static Result<std::unique_ptr<RenderInput>> load(pdf::StreamData source, std::string password,
                                                   const pdf::ReaderContext& context);

  // Whether it was loaded from these very bytes, at this address, and with this password.
  bool matches(ByteView source, std::string_view password) const;

  // Prepares it for another command run, with nothing charged for what earlier ones drew.
  Status renew(const pdf::ReaderContext& context);

  const pdf::DocumentModel& model() const { return model_; }

  // Fails for a page-text document, with the reason why it is no PDF.
  Result<RenderDocument*> pdf();

 private:
  RenderInput(pdf::StreamData source, std::string password)
      : source_(std::move(source)), password_(std::move(password)) {}

  Status load_pdf(const pdf::ReaderContext& context);

  pdf::StreamData source_;
  std::string password_;
  pdf::DocumentModel model_;
  std::optional<RenderDocument> pdf_;
  Error pdf_error_;
};

}  // namespace vexa::commands
