/*
 * Finds the byte strings that a typed password may stand for, and prepares a password as UTF-8 for
 * the AES-256 checks. For the first task, a password with bytes beyond ASCII is read as Unicode if
 * it is valid as such and written in each of three code pages; otherwise it is read in each code
 * page and written as UTF-8 and in the other two. The second task maps characters, normalises the
 * result and cuts it, in that order.
 */
#include "pdf/reader/security/password_preparation.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/utf8.h"
#include "pdf/reader/code_pages.h"
#include "pdf/reader/security/normalization.h"

namespace vexa::pdf {
namespace {

enum class PasswordEncoding { pdf_doc, win_ansi, mac_roman };

// This order is also the order in which candidates are listed, and so tried.
constexpr std::array password_encodings = {PasswordEncoding::pdf_doc, PasswordEncoding::win_ansi,
                                           PasswordEncoding::mac_roman};

// The page is taken by value, so the table it was made from keeps its entry.
constexpr CodePage with_character(CodePage page, std::uint8_t byte, char16_t character) {
  page[byte] = character;
  return page;
}

// These differ a little from the tables of text strings.
constexpr CodePage pdf_doc_passwords = with_character(pdf_doc_encoding, 0x7F, u'\uFFFD');
constexpr CodePage win_ansi_passwords = with_character(windows_1252, 0x98, u'\u0303');

// Mac OS Roman without the characters that MacRomanEncoding lacks, and with combining accents.
constexpr CodePage mac_roman_passwords =
    latin1_except(0x80,
                  u"ÄÅÇÉÑÖÜáàâäãåçéè"
                  u"êëíìîïñóòôöõúùûü"
                  u"†°¢£§•¶ß®©™\u0301\u0308\uFFFDÆØ"
                  u"\uFFFD±\uFFFD\uFFFD¥\u03BC\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\u1D43\u1D52\uFFFDæø"
                  u"¿¡¬\uFFFDƒ\uFFFD\uFFFD«»…\uFFFDÀÃÕŒœ"
                  u"–—“”‘’÷\uFFFDÿŸ⁄\u00A4‹›ﬁﬂ"
                  u"‡·‚„‰ÂÊÁËÈÍÎÏÌÓÔ"
                  u"\uFFFDÒÚÛÙıˆ\u0303\u0304\u0306\u0307\u030A\u0327\u030B\u0328ˇ");

const CodePage& code_page(PasswordEncoding encoding) {
  if (encoding == PasswordEncoding::pdf_doc) return pdf_doc_passwords;
  return encoding == PasswordEncoding::win_ansi ? win_ansi_passwords : mac_roman_passwords;
}

std::optional<Bytes> encode_password_text(std::string_view text, PasswordEncoding encoding) {
  if (encoding != PasswordEncoding::pdf_doc) return encode_code_page(text, code_page(encoding), std::nullopt);
  constexpr std::uint8_t undefined_byte = 0x9F;
  std::optional<Bytes> bytes = encode_code_page(text, code_page(encoding), undefined_byte);
  // Text such as "þÿ" encodes to FE FF here, which would read as the mark of UTF-16 and not as two
  // letters.
  if (bytes && starts_with_byte_order_mark(*bytes)) return std::nullopt;
  return bytes;
}

// RFC 3454, table C.1.2.
bool is_non_ascii_space(char32_t c) {
  return c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// RFC 3454, table B.1.
bool maps_to_nothing(char32_t c) {
  // U+200B is in the RFC's table too, but is left out here because it counts as a space above.
  return c == 0xAD || c == 0x34F || c == 0x1806 || (c >= 0x180B && c <= 0x180D) || c == 0x200C ||
         c == 0x200D || c == 0x2060 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF;
}

}  // namespace

std::vector<Bytes> password_encoding_candidates(ByteView password) {
  // The bytes as given come first, so they are tried before any guess.
  std::vector<Bytes> candidates = {to_bytes(password)};
  if (std::ranges::all_of(password, [](std::uint8_t byte) { return byte < 0x80; })) return candidates;
  const auto add = [&candidates](std::optional<Bytes> bytes) {
    if (bytes && std::ranges::find(candidates, *bytes) == candidates.end())
      candidates.push_back(std::move(*bytes));
  };

  std::optional<std::string> text = decode_marked_utf16(password);
  // Text in a single-byte encoding is seldom valid UTF-8 once it goes beyond ASCII, so validity is
  // taken as proof of UTF-8.
  if (!text && is_valid_utf8(as_text(password))) text = as_text(password);
  if (text) {
    for (const PasswordEncoding target : password_encodings) add(encode_password_text(*text, target));
    return candidates;
  }
  const auto read_as = [password](PasswordEncoding source) {
    return decode_code_page(password, code_page(source));
  };
  // With the password itself, these three readings and the six pairs of different source and
  // target below make at most ten candidates.
  for (const PasswordEncoding source : password_encodings) add(to_bytes(read_as(source)));
  for (const PasswordEncoding source : password_encodings) {
    for (const PasswordEncoding target : password_encodings) {
      if (target != source) add(encode_password_text(read_as(source), target));
    }
  }
  return candidates;
}

Bytes normalize_password(std::string_view text) {
  // No more than four characters compose to one, so later ones than these cannot reach the result.
  constexpr std::size_t max_characters = 8 * max_aes256_password_size;
  std::u32string mapped;
  for (const char32_t c : decode_utf8(text)) {
    if (mapped.size() == max_characters) break;
    // Dropped characters do not count towards the limit.
    if (!maps_to_nothing(c)) mapped.push_back(is_non_ascii_space(c) ? U' ' : c);
  }
  // The cut counts bytes of the encoded text, so a character at the edge may be kept in part.
  return to_bytes(encode_utf8(to_nfkc(mapped)).substr(0, max_aes256_password_size));
}

}  // namespace vexa::pdf
