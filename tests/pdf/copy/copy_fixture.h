#pragma once

#include "base/text.h"
#include "pdf/copy/output_objects.h"
#include "pdf/copy/page_copier.h"
#include "support/pdf_builder.h"
#include "support/results.h"

namespace vexa::test {

struct CopyRequest {
  std::optional<pdf::PageSelection> selection;  // All pages when not given.
  pdf::CopyOptions options;
  pdf::ReaderContext context;
  bool repeat_first_page = false;  // At the end of the list. No file can ask for that.
};

inline Result<Bytes> copy_file(Bytes file, const CopyRequest& request = {}) {
  pdf::PdfDocument document = TRY(pdf::parse_document(file, request.context));
  pdf::PageCollection pages = TRY(pdf::collect_pages(document));
  if (request.repeat_first_page) pages.page_ids.push_back(pages.page_ids.front());
  return pdf::copy_pages_to_pdf({document, pages, TRY(document.fetch_catalog()), {}},
                                request.selection.value_or(pdf::PageSelection{.end = pages.page_ids.size()}),
                                request.options);
}

// A copy that has been opened again.
class Copy : public TestDocument {
 public:
  explicit Copy(const PdfBuilder& source, const CopyRequest& request = {})
      : TestDocument(must(copy_file(source.bytes(), request))) {
    EXPECT_FALSE(recovered());
  }

  // The text, on one line, of an object or of what stands under a path of keys in it.
  std::string at(std::uint64_t number, std::initializer_list<std::string_view> keys = {}) {
    pdf::PdfObject value = must(fetch_object({number, 0}));
    for (const std::string_view key : keys) value = pdf::PdfObject(must(resolve_reference(value)).get(key));
    return replace_all(as_text(must(pdf::object_text(value))), "\n", " ");
  }

  std::string data(std::uint64_t number) {
    return std::string(as_text(must(load_stream_data(pdf::ObjectId{number, 0})).view()));
  }
};

// Pages 10, 11 and so on, each with these further entries.
inline PdfBuilder pages_with(const std::vector<std::string>& page_entries,
                             std::string_view tree_entries = "") {
  PdfBuilder builder;
  std::string kids;
  for (std::size_t i = 0; i < page_entries.size(); ++i) {
    kids += fmt::format("{} 0 R ", 10 + i);
    builder.object(10 + i, fmt::format("<< /Type /Page /Parent 2 0 R {} >>", page_entries[i]));
  }
  return builder.object(
      2, fmt::format("<< /Type /Pages /Kids [{}] /Count {} {} >>", kids, page_entries.size(), tree_entries));
}

}  // namespace vexa::test
