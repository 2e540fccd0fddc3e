// Text strings (ISO 32000-1, 7.9.2.2) and names to UTF-8 and back. What cannot be decoded becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

#include "base/bytes.h"
#include "pdf/reader/object.h"

namespace vexa::pdf {

// UTF-16 of either order or UTF-8 after a byte-order mark, else PDFDocEncoding.
std::string decode_text_string(ByteView bytes);

// UTF-16BE after its byte-order mark, else Windows-1252.
std::string decode_utf16be_or_winansi(ByteView bytes);

// A literal string in PDFDocEncoding where that can hold the text, else a hexadecimal one in UTF-16BE.
PdfObject encode_text_string(std::string_view text);

// Undoes the "#" escapes and reads the result as UTF-8.
std::string decode_name(std::string_view name);

// Orders names by the bytes that they stand for, so that /Scan and /Sc#61n are one key.
struct NameOrder {
  using is_transparent = void;
  bool operator()(std::string_view left, std::string_view right) const;
};

}  // namespace vexa::pdf
