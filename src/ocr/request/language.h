// Language names, and lists of them joined by "+".
#pragma once

#include <string_view>

#include "base/result.h"

namespace vexa::ocr {

// Parts separated by "/", none empty, of ASCII letters, digits, "-" and "_": "eng", "script/Latin".
bool is_valid_language_identifier(std::string_view name);

bool has_invalid_language(std::string_view list);
Status validate_language_list(std::string_view list);

constexpr std::string_view first_language(std::string_view list) { return list.substr(0, list.find('+')); }

bool lists_language(std::string_view list, std::string_view name);

}  // namespace vexa::ocr
