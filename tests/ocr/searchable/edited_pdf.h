// Editable documents for the tests of the passes, and an independent reader's view of them.
#pragma once

#include "pdf/edit/load_document.h"
#include "pdf/edit/write_document.h"
#include "support/host.h"
#include "support/pdf_builder.h"
#include "support/results.h"

namespace vexa::test {

// A document with the file that it borrows from.
struct EditedPdf {
  explicit EditedPdf(Bytes bytes)
      : source(std::move(bytes)), document(must(pdf::load_editable_document(source))) {}
  explicit EditedPdf(const PdfBuilder& builder) : EditedPdf(builder.bytes()) {}
  EditedPdf(const EditedPdf&) = delete;

  const pdf::EditableObject& at(std::uint64_t number) const { return *must(document.object({number})); }
  Bytes written() const { return must(pdf::write_document(document)); }

  Bytes source;
  pdf::EditableDocument document;
};

// What `mutool command FILE arguments` prints.
inline std::string ask_mutool(std::string_view command, ByteView file, std::string_view arguments = "") {
  const ScratchDirectory scratch;
  const ProgramOutput result = run_program(
      fmt::format("mutool {} {} {} 2>/dev/null", command, scratch.add("file.pdf", file), arguments));
  EXPECT_EQ(result.status, 0);
  return result.output;
}

inline std::string picture_of(ByteView file) { return ask_mutool("draw -q -F ppm -o -", file); }

}  // namespace vexa::test
