// Single-byte text encodings.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"

namespace vexa::pdf {

// The character of each byte; U+FFFD where there is none.
using CodePage = std::array<char16_t, 256>;

// Latin-1, but for the bytes from `first` on, which stand for `characters`.
constexpr CodePage latin1_except(std::uint8_t first, std::u16string_view characters) {
  CodePage page{};
  for (std::size_t byte = 0; byte < page.size(); ++byte) page[byte] = static_cast<char16_t>(byte);
  characters.copy(&page[first], characters.size());
  return page;
}

inline constexpr CodePage latin1 = latin1_except(0, u"");

inline constexpr CodePage windows_1252 =
    latin1_except(0x80, u"€\uFFFD‚ƒ„…†‡ˆ‰Š‹Œ\uFFFDŽ\uFFFD\uFFFD‘’“”•–—˜™š›œ\uFFFDžŸ");

// ISO 32000-1, D.3.
inline constexpr CodePage pdf_doc_encoding = [] {
  CodePage page = latin1_except(0x80, u"•†‡…—–ƒ⁄‹›−‰„“”‘’‚™ﬁﬂŁŒŠŸŽıłœšž\uFFFD€");
  std::u16string_view(u"˘ˇˆ˙˝˛˚˜").copy(&page[0x18], 8);
  page[0xAD] = u'\uFFFD';
  return page;
}();

// To UTF-8.
std::string decode_code_page(ByteView bytes, const CodePage& page);

// From UTF-8; nothing when a character has no byte. U+FFFD, for which several bytes may stand, has the byte
// `replacement`.
std::optional<Bytes> encode_code_page(std::string_view text, const CodePage& page,
                                      std::optional<std::uint8_t> replacement);

// Whether a reader would take a text string with these bytes for UTF-16 or UTF-8.
bool starts_with_byte_order_mark(ByteView bytes);

// The UTF-8 of UTF-16 that begins with a byte-order mark, of either order.
std::optional<std::string> decode_marked_utf16(ByteView bytes);

inline constexpr std::string_view utf16be_mark = "\xFE\xFF";
inline constexpr std::string_view utf16le_mark = "\xFF\xFE";
inline constexpr std::string_view utf8_mark = "\xEF\xBB\xBF";

}  // namespace vexa::pdf
