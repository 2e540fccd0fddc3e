/*
 * Splits language lists at "+" and names at "/", so "eng+script/Latin" holds two names, the second
 * of two parts, while "eng++deu" fails on its empty middle name.
 */
#include "ocr/request/language.h"

#include <algorithm>

#include "base/text.h"

namespace vexa::ocr {

bool is_valid_language_identifier(std::string_view name) {
  return std::ranges::all_of(split(name, '/'), [](std::string_view part) {
    return !part.empty() &&
           std::ranges::all_of(part, [](char c) { return is_ascii_alphanumeric(c) || c == '-' || c == '_'; });
  });
}

bool has_invalid_language(std::string_view list) {
  return !std::ranges::all_of(split(list, '+'), is_valid_language_identifier);
}

Status validate_language_list(std::string_view list) {
  if (has_invalid_language(list)) return fail("Expected Tesseract language identifiers separated by '+'");
  return {};
}

// Compares whole names: "en" is not found in "eng+deu".
bool lists_language(std::string_view list, std::string_view name) {
  return std::ranges::count(split(list, '+'), name) > 0;
}

}  // namespace vexa::ocr
