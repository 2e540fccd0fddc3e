/*
 * Converts strings and names between the bytes of a PDF and UTF-8. Decoding a string looks for a
 * byte-order mark and otherwise falls back to a single-byte code page, which encoding in turn
 * prefers. Decoding and ordering names share one helper that undoes escapes byte by byte, so both
 * agree on what a name stands for.
 */
#include "pdf/reader/text_string.h"

#include "base/number_text.h"
#include "base/utf8.h"
#include "pdf/reader/code_pages.h"

namespace vexa::pdf {
namespace {

// Removes one byte, or the three of an escape, from a name that is not empty.
char take_name_byte(std::string_view& name) {
  const char first = name.front();
  name.remove_prefix(1);
  // "#41" gives the byte 0x41. In "#4G" or at the end of a name the "#" stands for itself, and
  // what follows is read as ordinary bytes.
  if (first != '#' || name.size() < 2) return first;
  const std::optional<std::uint8_t> high = hex_digit_value(name[0]);
  const std::optional<std::uint8_t> low = hex_digit_value(name[1]);
  if (!high || !low) return first;
  name.remove_prefix(2);
  return static_cast<char>(*high << 4 | *low);
}

}  // namespace

std::string decode_text_string(ByteView bytes) {
  if (std::optional<std::string> text = decode_marked_utf16(bytes)) return std::move(*text);
  std::string_view text = as_text(bytes);
  if (!text.starts_with(utf8_mark)) return decode_code_page(bytes, pdf_doc_encoding);
  text.remove_prefix(utf8_mark.size());
  // A doubled mark is dropped as well, or it would stay in the text as U+FEFF.
  if (text.starts_with(utf8_mark)) text.remove_prefix(utf8_mark.size());
  return to_valid_utf8(text);
}

std::string decode_utf16be_or_winansi(ByteView bytes) {
  if (as_text(bytes).starts_with(utf16be_mark)) return utf16be_to_utf8(bytes.subspan(utf16be_mark.size()));
  return decode_code_page(bytes, windows_1252);
}

PdfObject encode_text_string(std::string_view text) {
  constexpr std::uint8_t undefined_byte = 0xAD;
  std::optional<Bytes> single_bytes = encode_code_page(text, pdf_doc_encoding, undefined_byte);
  // "þÿ" would encode to FE FF and be read back as UTF-16, so such text takes the longer form.
  if (single_bytes && !starts_with_byte_order_mark(*single_bytes)) return PdfString{std::move(*single_bytes)};
  Bytes bytes = to_bytes(utf16be_mark);
  for (const char16_t unit : utf8_to_utf16(text)) append_be<std::uint16_t>(bytes, unit);
  return PdfString{.bytes = std::move(bytes), .hex_form = true};
}

std::string decode_name(std::string_view name) {
  std::string bytes;
  while (!name.empty()) bytes.push_back(take_name_byte(name));
  return to_valid_utf8(bytes);
}

bool NameOrder::operator()(std::string_view left, std::string_view right) const {
  while (!left.empty() && !right.empty()) {
    const char left_byte = take_name_byte(left);
    const char right_byte = take_name_byte(right);
    if (left_byte != right_byte) return left_byte < right_byte;
  }
  // Here at least one name has ended. The left one is less only if the right one goes on; equal
  // names give false, as a strict order requires.
  return !right.empty();
}

}  // namespace vexa::pdf
