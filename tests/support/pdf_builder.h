// Makes small PDF files from the text of their objects. Whoever opens them links vexa_pdf_reader.
#pragma once

#include <fmt/core.h>

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "pdf/reader/document.h"
#include "pdf/reader/parser.h"

namespace vexa::test {

// The value that a text stands for: `parse_value("<< /Font 5 0 R >>")`. Throws for bad syntax.
inline pdf::PdfObject parse_value(std::string_view text) {
  pdf::PdfLexer lexer(as_bytes(text));
  pdf::PdfBudget budget;
  auto value = pdf::parse_object(lexer, budget);
  if (!value) throw std::runtime_error(fmt::format("cannot parse {}: {}", text, value.error().message));
  return std::move(*value);
}

// A document that keeps the bytes of its file. Throws when they cannot be opened.
class TestDocument : public pdf::PdfDocument {
 public:
  explicit TestDocument(Bytes file, const pdf::ReaderContext& context = {},
                        const pdf::OpenOptions& options = {})
      : PdfDocument(open(file, context, options)), file_(std::move(file)) {}

 private:
  static PdfDocument open(ByteView file, const pdf::ReaderContext& context, const pdf::OpenOptions& options) {
    auto document = pdf::parse_document(file, context, options);
    if (!document) throw std::runtime_error("cannot open the fixture: " + document.error().message);
    return std::move(*document);
  }

  Bytes file_;
};

// Object 1 is the catalog and object 2 an empty page tree until they are replaced; one_page() also uses 3
// and 4.
//
//   auto document = PdfBuilder::one_page("/F Do", "/Resources << /XObject << /F 5 0 R >> >>")
//                       .stream(5, "/Subtype /Form /BBox [0 0 9 9]", "0 0 9 9 re f")
//                       .open();
class PdfBuilder {
 public:
  PdfBuilder() { catalog("").object(2, "<< /Type /Pages /Kids [] /Count 0 >>"); }

  // The page is object 3 and its content object 4. It inherits a MediaBox of [0 0 100 100].
  static PdfBuilder one_page(std::string_view content, std::string_view page_entries = "") {
    return PdfBuilder()
        .object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 100 100] >>")
        .object(3, fmt::format("<< /Type /Page /Parent 2 0 R /Contents 4 0 R {} >>", page_entries))
        .stream(4, "", content);
  }

  // Adds or replaces an object.
  PdfBuilder& object(std::uint64_t number, std::string_view text) {
    objects_[number] = text;
    return *this;
  }

  // `entries` are those of the dictionary but for /Length, without the brackets.
  PdfBuilder& stream(std::uint64_t number, std::string_view entries, std::string_view data) {
    return object(number, stream_text(entries, data));
  }
  PdfBuilder& stream(std::uint64_t number, std::string_view entries, ByteView data) {
    return stream(number, entries, as_text(data));
  }

  // Further entries of the catalog, and of the trailer.
  PdfBuilder& catalog(std::string_view entries) {
    return object(1, fmt::format("<< /Type /Catalog /Pages 2 0 R {} >>", entries));
  }
  PdfBuilder& trailer(std::string_view entries) {
    trailer_entries_ = entries;
    return *this;
  }

  static std::string stream_text(std::string_view entries, std::string_view data) {
    return fmt::format("<< /Length {} {} >>\nstream\n{}\nendstream", data.size(), entries, data);
  }

  // The file, with a classic cross-reference table.
  Bytes bytes() const {
    std::string file = "%PDF-1.7\n";
    std::string table = "xref\n0 1\n0000000000 65535 f \n";
    for (const auto& [number, text] : objects_) {
      table += fmt::format("{} 1\n{:010} 00000 n \n", number, file.size());
      file += fmt::format("{} 0 obj\n{}\nendobj\n", number, text);
    }
    return to_bytes(fmt::format("{}{}trailer\n<< /Size {} /Root 1 0 R {} >>\nstartxref\n{}\n%%EOF\n", file,
                                table, objects_.rbegin()->first + 1, trailer_entries_, file.size()));
  }

  TestDocument open(const pdf::ReaderContext& context = {}) const { return TestDocument(bytes(), context); }

 private:
  std::map<std::uint64_t, std::string> objects_;
  std::string trailer_entries_;
};

}  // namespace vexa::test
