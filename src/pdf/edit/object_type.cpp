/*
 * Tells values apart by type, takes a typed content out of them and makes numbers and rectangles.
 * Numbers are held as the text of a token, so each numeric access parses that text anew. The
 * functions that require a type all fail through `wrong_type`, which names the expected type and
 * the one that `type_name` finds.
 */
#include "pdf/edit/object_type.h"

#include "base/number_text.h"

namespace vexa::pdf {

// The integer test must precede the one for a real: 7 is an Integer, while 7.0 fails that test and
// is a Real. What passes no test is Null.
std::string_view type_name(const PdfObject& value) {
  if (value.as_string() != nullptr) return "String";
  if (value.as_array() != nullptr) return "Array";
  if (value.as_dictionary() != nullptr) return "Dictionary";
  if (value.as_reference() != nullptr) return "Reference";
  if (value.as_name()) return "Name";
  if (value.as_bool()) return "Boolean";
  if (as_integer(value)) return "Integer";
  return value.as_f64() ? "Real" : "Null";
}

Failure wrong_type(std::string_view expected, std::string_view found) {
  return fail("object has wrong type; expected type {} but found type {}", expected, found);
}

Failure wrong_type(std::string_view expected, const PdfObject& found) {
  return wrong_type(expected, type_name(found));
}

std::optional<std::int64_t> as_integer(const PdfObject& value) {
  return value.as_token() != nullptr ? parse_integer<std::int64_t>(value.as_token()->text) : std::nullopt;
}

Result<std::int64_t> require_integer(const PdfObject& value) {
  if (const auto integer = as_integer(value)) return *integer;
  return wrong_type("Integer", value);
}

Result<std::string_view> require_name(const PdfObject& value) {
  if (const auto name = value.as_name()) return *name;
  return wrong_type("Name", value);
}

Result<const Array*> require_array(const PdfObject& value) {
  if (value.as_array() == nullptr) return wrong_type("Array", value);
  return value.as_array();
}

Result<const Dictionary*> require_dictionary(const PdfObject& value) {
  if (value.as_dictionary() == nullptr) return wrong_type("Dictionary", value);
  return value.as_dictionary();
}

// Parses the token itself instead of going through `as_integer`, so that 3 and 3.5 are both
// accepted.
Result<float> object_as_number(const PdfObject& value) {
  const auto number = value.as_token() != nullptr ? parse_f32(value.as_token()->text) : std::nullopt;
  if (!number) return wrong_type("Integer or Real", value);
  return *number;
}

// Narrowed before it becomes text, so the digits are those of the float.
PdfObject real_object(double value) { return Token{number_text(static_cast<float>(value))}; }

PdfObject rectangle_object(const Rect& box) {
  return Array{real_object(box.x0), real_object(box.y0), real_object(box.x1), real_object(box.y1)};
}

}  // namespace vexa::pdf
