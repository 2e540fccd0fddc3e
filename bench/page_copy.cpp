// The cost of copying pages must grow in step with their number.
#include "pdf/copy/page_copier.h"
#include "support/pdf_builder.h"
#include "support/ratio.h"

namespace {

using namespace vexa;

// Each page has a link to a named destination and a form field, and all fields have the same name.
Bytes form_pages(int count) {
  test::PdfBuilder builder;
  std::string kids;
  std::string fields;
  std::string destinations;
  // A page takes three object numbers in a row: itself, its contents and its field. Two pages use
  // 10 to 15, which stays clear of the page tree at 2.
  for (int page = 10; page < 10 + 3 * count; page += 3) {
    kids += fmt::format("{} 0 R ", page);
    fields += fmt::format("{} 0 R ", page + 2);
    destinations += fmt::format("/p{0} [{0} 0 R /Fit] ", page);
    builder.object(page, fmt::format("<< /Type /Page /Parent 2 0 R /Contents {} 0 R "
                                     "/Annots [{} 0 R << /Subtype /Link /Dest /p{} >>] >>",
                                     page + 1, page + 2, page));
    // Blanks draw nothing but give the copier a stream with some bytes to carry.
    builder.stream(page + 1, "", std::string(2000, ' '));
    builder.object(page + 2, "<< /Subtype /Widget /FT /Tx /T (name) >>");
  }
  return builder.object(2, fmt::format("<< /Type /Pages /Count {} /Kids [{}] >>", count, kids))
      .catalog(fmt::format("/Dests << {} >> /AcroForm << /Fields [{}] /DA (0 g) >>", destinations, fields))
      .bytes();
}

// Parses the file afresh on each call, so both sides of the ratio include loading as well as
// copying. The size of the output is returned as a result that depends on the work.
std::size_t copy_all(const Bytes& file) {
  pdf::PdfDocument document = pdf::parse_document(file).value();
  const pdf::PageCollection pages = pdf::collect_pages(document).value();
  return pdf::copy_pages_to_pdf({document, pages, document.fetch_catalog().value(), {}},
                                {.end = pages.page_ids.size()})
      .value()
      .size();
}

}  // namespace

int main() {
  const Bytes large = form_pages(200);
  const Bytes small = form_pages(100);
  // Twice the pages should take about twice the time. Quadratic work, such as comparing each field
  // name with those before it, would tend towards 4, so a ceiling of 3 tells the two apart.
  bench::compare(
      {.work = "copy 200 pages", .against = "100 pages", .at_most = 3, .rounds = 50},
      [&] { return copy_all(large); }, [&] { return copy_all(small); });
}
