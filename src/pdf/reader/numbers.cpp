/*
 * Converts PDF values to finite doubles and builds rectangles and matrices from them, resolving
 * references first for the array and then for each element.
 */
#include "pdf/reader/numbers.h"

namespace vexa::pdf {

Result<double> resolve_number(PdfDocument& document, const PdfObject& value) {
  return required(TRY(document.resolve_reference_chain(value)).as_finite(), "number expected");
}

Result<std::vector<double>> resolve_numbers(PdfDocument& document, const PdfObject& value) {
  const PdfObject resolved = TRY(document.resolve_reference_chain(value));
  // `array` refers into `resolved`, which therefore has to be a local that outlives the loop.
  const Array& array = *TRY(required(resolved.as_array(), "array of numbers expected"));
  std::vector<double> numbers;
  numbers.reserve(array.size());
  // One element that is no finite number fails the whole array.
  for (const PdfObject& element : array) numbers.push_back(TRY(resolve_number(document, element)));
  return numbers;
}

Result<Rect> resolve_rectangle(PdfDocument& document, const PdfObject& value) {
  const std::vector<double> n = TRY(resolve_numbers(document, value));
  // The count is checked before the elements are indexed.
  if (n.size() != 4) return fail("rectangle expected");
  return Rect{n[0], n[1], n[2], n[3]};
}

Result<Matrix> resolve_matrix(PdfDocument& document, const PdfObject& value) {
  const std::vector<double> n = TRY(resolve_numbers(document, value));
  if (n.size() != 6) return fail("matrix expected");
  return Matrix{n[0], n[1], n[2], n[3], n[4], n[5]};
}

}  // namespace vexa::pdf
