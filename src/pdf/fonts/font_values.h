// Values that simple and composite fonts read in the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "pdf/fonts/font.h"
#include "pdf/reader/document.h"

namespace vexa::pdf {

// What an entry of a UnicodeMap is charged, apart from its text.
inline constexpr std::uint64_t unicode_entry_bytes = 96;

// A whole number from 0 to 65535.
std::optional<std::uint16_t> object_as_cid(const PdfObject& value);

// The decoded data of the stream that `dictionary` refers to under `key`.
Result<StreamData> load_stream_entry(PdfDocument& document, const PdfObject& dictionary,
                                     std::string_view key);

// Replaces the font's descent and ascent with those of the descriptor that are usable.
void read_descent_and_ascent(PdfDocument& document, const PdfObject& descriptor, PdfFont& font);

// Nothing when the font has no /ToUnicode, or one that cannot be read.
std::optional<UnicodeMap> read_to_unicode(PdfDocument& document, const PdfObject& font_dictionary);

}  // namespace vexa::pdf
