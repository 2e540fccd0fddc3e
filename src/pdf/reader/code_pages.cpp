/*
 * Converts between single-byte encodings and UTF-8 through a 256-entry table, indexed by byte to
 * decode and searched by character to encode, and recognises text by its byte-order mark.
 */
#include "pdf/reader/code_pages.h"

#include <algorithm>

#include "base/utf8.h"

namespace vexa::pdf {

std::string decode_code_page(ByteView bytes, const CodePage& page) {
  std::string text;
  text.reserve(bytes.size());
  for (const std::uint8_t byte : bytes) append_utf8(text, page[byte]);
  return text;
}

std::optional<Bytes> encode_code_page(std::string_view text, const CodePage& page,
                                      std::optional<std::uint8_t> replacement) {
  Bytes bytes;
  for (const char32_t c : decode_utf8(text)) {
    // Handled before the search, which would otherwise pick the first byte without a character,
    // such as 0x81 in `windows_1252`.
    if (c == replacement_character) {
      if (!replacement) return std::nullopt;
      bytes.push_back(*replacement);
      continue;
    }
    // The lowest byte wins when a character occurs twice, and the index always fits a byte.
    const auto found = std::find(page.begin(), page.end(), c);
    if (found == page.end()) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(found - page.begin()));
  }
  return bytes;
}

bool starts_with_byte_order_mark(ByteView bytes) {
  const std::string_view text = as_text(bytes);
  return text.starts_with(utf16be_mark) || text.starts_with(utf16le_mark) || text.starts_with(utf8_mark);
}

std::optional<std::string> decode_marked_utf16(ByteView bytes) {
  if (as_text(bytes).starts_with(utf16be_mark)) return utf16be_to_utf8(bytes.subspan(utf16be_mark.size()));
  // A UTF-8 mark gives nothing here, although `starts_with_byte_order_mark` accepts it.
  if (as_text(bytes).starts_with(utf16le_mark)) return utf16le_to_utf8(bytes.subspan(utf16le_mark.size()));
  return std::nullopt;
}

}  // namespace vexa::pdf
