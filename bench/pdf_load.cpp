// Opening a document and listing its pages must not cost more because the pages hold more.
#include "pdf/reader/document_model.h"
#include "support/pdf_builder.h"
#include "support/ratio.h"

namespace {

using namespace vexa;

// Builds a hundred-page file whose pages differ from another's only in the length of their
// contents, so that timing the loading of two such files shows whether content is being read.
// Pages are objects 100 to 199 and their contents 200 to 299, with the page tree at 2. A line of
// content holds five tokens in 15 bytes, so 20,000 tokens make 60,000 bytes a page.
Bytes hundred_pages(int tokens_per_page) {
  std::string content;
  for (int tokens = 0; tokens < tokens_per_page; tokens += 5) content += "10 20 30 40 re\n";
  test::PdfBuilder builder;
  std::string kids;
  for (int page = 100; page < 200; ++page) {
    kids += fmt::format("{} 0 R ", page);
    builder.object(page, fmt::format("<< /Type /Page /Parent 2 0 R /Contents {} 0 R >>", page + 100));
    builder.stream(page + 100, "", content);
  }
  return builder.object(2, fmt::format("<< /Type /Pages /Count 100 /Kids [{}] >>", kids)).bytes();
}

std::size_t count_pages(const Bytes& file) { return pdf::load_document_model(file).value().pages.size(); }

}  // namespace

int main() {
  const Bytes full = hundred_pages(20'000);
  const Bytes empty = hundred_pages(0);
  bench::compare(
      {.work = "load 100 pages of 20,000 tokens", .against = "100 empty pages", .at_most = 2, .rounds = 200},
      [&] { return count_pages(full); }, [&] { return count_pages(empty); });
}
