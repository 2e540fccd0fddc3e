/*
 * Derives text from a glyph name: the part before the first dot is split at underscores, and the
 * texts of the components are joined. A component is looked up in a sorted table first, then tried
 * as a literal character and as hex digits.
 */
#include "pdf/fonts/glyph_names.h"

#include <algorithm>
#include <array>

#include "base/number_text.h"
#include "base/text.h"
#include "base/utf8.h"

namespace vexa::pdf {
namespace {

struct GlyphListEntry {
  std::string_view name;
  char16_t code_point;
};

#include "fonts/glyph_list.inc"

// False unless the at most six `digits` are a Unicode scalar value. Zero stands for no character.
bool append_hex_character(std::string& text, std::string_view digits) {
  char32_t value = 0;
  for (const char digit : digits) {
    const auto nibble = hex_digit_value(digit);
    if (!nibble) return false;
    value = value << 4 | *nibble;
  }
  if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  if (value != 0) append_utf8(text, value);
  return true;
}

bool append_component(std::string& text, std::string_view component) {
  if (component.empty()) return false;
  // The list comes first, so that a listed name beginning with "uni" or "u" is not read as hex
  // digits.
  if (const auto listed = glyph_list_code_point(component)) {
    append_utf8(text, *listed);
    return true;
  }
  if (const Utf8Step first = decode_utf8_step(component); first.valid && first.length == component.size()) {
    text += component;
    return true;
  }
  if (component.starts_with("uni")) {
    const std::string_view digits = component.substr(3);
    if (digits.empty() || digits.size() % 4 != 0) return false;
    // Each four digits are one character: "uni00410042" gives "AB".
    for (std::size_t at = 0; at < digits.size(); at += 4) {
      if (!append_hex_character(text, digits.substr(at, 4))) return false;
    }
    return true;
  }
  const std::string_view digits = component.substr(1);
  return component[0] == 'u' && digits.size() >= 4 && digits.size() <= 6 &&
         append_hex_character(text, digits);
}

}  // namespace

std::optional<char32_t> glyph_list_code_point(std::string_view name) {
  // The binary search needs glyph_list to be sorted by name.
  const auto* found = std::ranges::lower_bound(glyph_list, name, {}, &GlyphListEntry::name);
  if (found == glyph_list.end() || found->name != name) return std::nullopt;
  return found->code_point;
}

std::string glyph_name_to_unicode(std::string_view name) {
  const std::string_view stem = name.substr(0, name.find('.'));
  std::string text;
  for (const std::string_view component : split(stem, '_')) {
    // A ligature name without a suffix is spelled out ahead of the list, so "fi" gives the two
    // letters.
    if (stem.size() == name.size() && is_one_of(component, {"ff", "fi", "fl", "ffi", "ffl"})) {
      text += component;
    } else if (!append_component(text, component)) {
      // One unreadable component drops the whole text, including what was already appended.
      return {};
    }
  }
  return text;
}

}  // namespace vexa::pdf
