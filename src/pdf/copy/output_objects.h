// The objects of a new PDF file, held as text until the file is written.
#pragma once

#include <cstdint>
#include <vector>

#include "pdf/reader/object.h"
#include "pdf/reader/pdf_budget.h"

namespace vexa::pdf {

inline constexpr std::uint64_t output_catalog_number = 1;
inline constexpr std::uint64_t output_page_tree_number = 2;
inline constexpr std::uint64_t output_info_number = 3;

// Bounds every walk of the copier: nested values, ancestors, kids and chains of references.
inline constexpr int max_copy_depth = 128;

inline PdfObject reference_to(std::uint64_t output_number) { return ObjectId{output_number, 0}; }
PdfObject references_to(const std::vector<std::uint64_t>& output_numbers);

Result<Bytes> object_text(const PdfObject& value);

// Numbers are dense, and the three above exist from the start. The references in every value that goes in or
// comes out are those of the new file. Texts are charged to an allowance that starts at the file's byte
// limit, so that a copy which cannot fit stops early.
class OutputObjects {
 public:
  // Reading objects back is charged to `budget`.
  OutputObjects(std::uint64_t byte_limit, PdfBudget& budget);

  // The number of a new object that has no text yet.
  std::uint64_t reserve();

  Status store(std::uint64_t number, const PdfObject& value);
  Status store_stream(std::uint64_t number, const PdfObject& dictionary, ByteView data);
  Result<std::uint64_t> append_stream_object(std::string_view data);

  // For the objects that tie the file together, which only write_pdf_file() holds against the limit.
  Status store_uncharged(std::uint64_t number, const PdfObject& value);
  Status charge(std::uint64_t bytes);

  // Follows references to a direct value. Fails at an object that has no text yet.
  Result<PdfObject> resolve(PdfObject value) const;

  struct Located {
    PdfObject value;
    std::uint64_t number = 0;  // Of the object that holds the value; 0 if that was direct already.
  };
  Result<Located> locate(PdfObject value) const;

  // These fail unless the object is a dictionary. A stream keeps its data.
  Status set_entry(std::uint64_t number, std::string_view key, PdfObject value);
  Status replace_dictionary(std::uint64_t number, const PdfObject& dictionary);
  Result<std::uint64_t> append_variant(std::uint64_t number, const PdfObject& dictionary);

  // The working memory that writing the file takes.
  std::uint64_t assembly_cost() const;
  Result<Bytes> write_pdf_file() const;

 private:
  struct StoredDictionary {
    PdfObject value;
    ByteView rest;  // Of the object's text.
  };

  Result<StoredDictionary> read_dictionary(std::uint64_t number) const;
  Status store_text(std::uint64_t number, const PdfObject& value, ByteView rest);

  std::vector<Bytes> texts_;  // That of object n is at n - 1.
  std::uint64_t byte_limit_;
  std::uint64_t remaining_;
  PdfBudget& budget_;
};

}  // namespace vexa::pdf
