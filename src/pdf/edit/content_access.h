// Reading and writing the content of an editable document's pages and forms.
#pragma once

#include "pdf/edit/edit_limits.h"
#include "pdf/edit/editable_document.h"
#include "pdf/reader/content_reader.h"
#include "pdf/reader/document.h"

namespace vexa::pdf {

inline constexpr std::string_view content_limit_exceeded = "PDF content byte limit exceeded";
inline constexpr std::string_view content_syntax_error = "couldn't parse input: ";

// One pass over content. All that it decodes, however often the same, is charged to one limit, as is all that
// it parses; it polls the stop test as it goes. The document must outlive it, and may be changed between
// calls.
class ContentAccess {
 public:
  static Result<ContentAccess> open(const EditableDocument& document, const EditLimits& limits);

  // The data of a stream with its filters undone. Fails with `content_limit_exceeded` past the limit.
  Result<StreamData> decode(const EditableObject& stream);

  // All of a page's streams, with a line feed between each two.
  Result<StreamData> page_content(ObjectId page);

  // Calls `visit(ContentOperation&)`, which returns a Status, for each operation in turn. A syntax error
  // begins with `content_syntax_error`.
  template <typename Visit>
  Status for_each_operation(ByteView content, Visit visit) {
    ContentReader reader(content, budget());
    while (std::optional<ContentOperation> operation = TRY(next(reader))) TRY(visit(*operation));
    return {};
  }

  // Charges memory that the content causes to the limit on decoded data.
  Status charge(std::uint64_t bytes);

  // For charging other work that the content causes.
  PdfBudget& budget() { return decoder_.budget(); }

 private:
  ContentAccess(const EditableDocument& document, PdfDocument decoder)
      : document_(&document), decoder_(std::move(decoder)) {}

  Result<std::optional<ContentOperation>> next(ContentReader& reader);

  Result<PdfObject> direct_copy(const PdfObject& value, int levels);

  const EditableDocument* document_;
  PdfDocument decoder_;
};

// Appends an operation, on a new line unless it is the first.
Status write_operation(const ContentOperation& operation, Bytes& content);

}  // namespace vexa::pdf
