/*
 * Locates the PDF header near the start of the source and reads the version and linearization from
 * that point on.
 */
#include "pdf/reader/file_header.h"

#include "pdf/reader/code_pages.h"
#include "pdf/reader/parser.h"

namespace vexa::pdf {
namespace {

constexpr std::string_view header_mark = "%PDF-";
constexpr std::size_t header_window = 1024;
constexpr std::size_t version_length = 3;

}  // namespace

std::optional<std::size_t> find_header(ByteView source) {
  // The window is cut first, so the whole mark must fit in it: the last possible start is 1,024 -
  // 5 = 1,019.
  const std::size_t position = as_text(source).substr(0, header_window).find(header_mark);
  if (position == std::string_view::npos) return std::nullopt;
  return position;
}

std::optional<std::string> read_header_version(ByteView source) {
  const std::optional<std::size_t> header = find_header(source);
  if (!header) return std::nullopt;
  // "%PDF-1.7" gives "1.7". A source that ends early gives a shorter text.
  return decode_code_page(as_bytes(as_text(source).substr(*header + header_mark.size(), version_length)),
                          latin1);
}

bool is_linearized(ByteView source, PdfBudget& budget) {
  const std::optional<std::size_t> header = find_header(source);
  if (!header) return false;
  PdfLexer lexer(source, *header);
  if (!lexer.read_object_header()) return false;
  const Result<PdfObject> first = parse_object(lexer, budget);
  // An absent number compares as less than 0, so a missing /Linearized gives false. The length
  // counts from the header: with 20 bytes before it, a source of 5,020 bytes needs an /L of 5,000.
  return first && lexer.accept_keyword("endobj") && first->get("Linearized").as_f64() > 0 &&
         first->get("L").as_f64() == static_cast<double>(source.size() - *header);
}

}  // namespace vexa::pdf
