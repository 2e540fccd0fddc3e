// What glyph names mean, after the Adobe Glyph List.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexa::pdf {

// Nothing unless the list gives the name a single code point.
std::optional<char32_t> glyph_list_code_point(std::string_view name);

// UTF-8, with the f ligatures spelt out. Empty when any part of the name has no meaning.
std::string glyph_name_to_unicode(std::string_view name);

}  // namespace vexa::pdf
