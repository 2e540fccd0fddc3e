/*
 * Reads typed entries from an image dictionary, following references for the entry and, in arrays,
 * for each element. The readers differ in what they make of bad input: read_numbers and
 * read_unsigned fail with a message that names the key, while read_flag takes whatever is not true
 * as false. An unresolvable reference is passed on as the failure that the document reports.
 */
#include "pdf/images/image_values.h"

namespace vexa::pdf {
namespace {

Failure malformed(std::string_view key) { return fail("malformed /{} of an image", key); }

}  // namespace

Result<std::optional<std::vector<double>>> read_numbers(PdfDocument& document, const PdfObject& dictionary,
                                                        std::string_view key, std::size_t count) {
  const PdfObject value = TRY(document.resolve_entry(dictionary, key));
  if (value.is_null()) return std::nullopt;
  // The length is exact, so callers may index up to `count` without a check of their own.
  if (!value.as_array() || value.as_array()->size() != count) return malformed(key);
  std::vector<double> numbers;
  for (const PdfObject& element : *value.as_array()) {
    const auto number = TRY(document.resolve_reference_chain(element)).as_finite();
    if (!number) return malformed(key);
    numbers.push_back(*number);
  }
  return numbers;
}

Result<std::uint64_t> read_unsigned(PdfDocument& document, const PdfObject& dictionary, std::string_view key,
                                    std::optional<std::uint64_t> fallback) {
  const PdfObject value = TRY(document.resolve_entry(dictionary, key));
  // The fallback stands in for an absent entry only. A present but malformed one still fails.
  const auto number = value.is_null() ? fallback : value.as_unsigned();
  if (!number) return malformed(key);
  return *number;
}

Result<bool> read_flag(PdfDocument& document, const PdfObject& dictionary, std::string_view key) {
  return TRY(document.resolve_entry(dictionary, key)).is_token("true");
}

}  // namespace vexa::pdf
