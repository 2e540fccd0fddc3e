// Typed access to values, with one wording for a value of the wrong type.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "pdf/reader/object.h"

namespace vexa::pdf {

// "Null", "Boolean", "Integer", "Real", "Name", "String", "Array", "Dictionary" or "Reference".
std::string_view type_name(const PdfObject& value);

Failure wrong_type(std::string_view expected, std::string_view found);
Failure wrong_type(std::string_view expected, const PdfObject& found);

// Nothing for a number with a point, even a whole one.
std::optional<std::int64_t> as_integer(const PdfObject& value);

Result<std::int64_t> require_integer(const PdfObject& value);
Result<std::string_view> require_name(const PdfObject& value);
Result<const Array*> require_array(const PdfObject& value);
Result<const Dictionary*> require_dictionary(const PdfObject& value);

// An integer or a real, at single precision.
Result<float> object_as_number(const PdfObject& value);

// A real, at single precision.
PdfObject real_object(double value);

// An array of four such reals.
PdfObject rectangle_object(const Rect& box);

}  // namespace vexa::pdf
