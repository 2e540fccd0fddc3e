// Reading and writing the content of an editable document's pages and forms.
#pragma once

#include "pdf/edit/edit_limits.h"
#include "pdf/edit/editable_document.h"
#include "pdf/reader/content_reader.h"
#include "pdf/reader/document.h"

namespace vexa::pdf {

inline constexpr std::string_view content_limit_exceeded = "PDF content byte limit exceeded";
inline constexpr std::string_view content_syntax_error = "couldn't parse input: ";

// One pass over content. All that it decodes, however often the same, is charged to one limit; it polls the
// stop test as it goes. What it parses, of the content and of data that the content refers to, is charged to
// a budget of its own with as many steps, whose pool of the working size holds what the reader charges for
// the values in use until they are dropped. The document must outlive it, and may be changed between calls.
class ContentAccess {
 public:
  static Result<ContentAccess> open(const EditableDocument& document, const EditLimits& limits);

  // The data of a stream with its filters undone. Fails with `content_limit_exceeded` past the limit.
  Result<StreamData> decode(const EditableObject& stream);

  // All of a page's streams, with a line feed between each two.
  Result<StreamData> page_content(ObjectId page);

  // Calls `visit(ContentOperation&)`, which returns a Status, for each operation in turn; a visit may start a
  // pass over other content. Operations that hold more than the pool fail with `content_limit_exceeded`, as
  // does a parse past the limits; a syntax error begins with `content_syntax_error`.
  template <typename Visit>
  Status for_each_operation(ByteView content, Visit visit) {
    ContentReader reader(content, operations_);
    const std::uint64_t held_by_callers = operations_.reserved_bytes();
    while (std::optional<ContentOperation> operation = TRY(next(reader, held_by_callers)))
      TRY(visit(*operation));
    return {};
  }

  // Runs `parse(PdfBudget&)`, which returns a Result, for data that the content refers to, under the budget
  // of the operations: what it parses is charged to their pool until it returns. A failure that a limit
  // caused becomes `content_limit_exceeded`.
  template <typename Parse>
  auto parse_held(Parse parse) -> decltype(parse(std::declval<PdfBudget&>())) {
    const std::uint64_t held_by_callers = operations_.reserved_bytes();
    auto result = parse(operations_);
    operations_.release_reserved_to(held_by_callers);
    if (!result && limit_hit()) return fail(content_limit_exceeded);
    return result;
  }

  // Charges memory that the content causes to the limit on decoded data.
  Status charge(std::uint64_t bytes);

  // For charging other work that the content causes.
  PdfBudget& budget() { return decoder_.budget(); }

 private:
  ContentAccess(const EditableDocument& document, PdfDocument decoder, PdfBudget operations)
      : document_(&document), decoder_(std::move(decoder)), operations_(std::move(operations)) {}

  // Gives back what the operation before held, which has been dropped.
  Result<std::optional<ContentOperation>> next(ContentReader& reader, std::uint64_t held_by_callers);

  // Whether parsing has gone past the limits of the operations.
  bool limit_hit() const;

  Result<PdfObject> direct_copy(const PdfObject& value, int levels);

  const EditableDocument* document_;
  PdfDocument decoder_;
  PdfBudget operations_;
};

// Appends an operation, on a new line unless it is the first.
Status write_operation(const ContentOperation& operation, Bytes& content);

}  // namespace vexa::pdf
