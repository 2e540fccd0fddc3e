// The sfnt table directory.
#pragma once

#include "base/byte_reader.h"

namespace vexa::codecs::truetype {

inline constexpr std::string_view truncated = "truncated TrueType data";

// The `length` bytes at `offset`.
Result<ByteView> slice(ByteView data, std::uint64_t offset, std::uint64_t length);

template <std::integral T>
Result<T> read_at(ByteView data, std::uint64_t offset) {
  return load_be<T>(TRY(slice(data, offset, sizeof(T))).data());
}

// The records of the directory, end to end.
Result<ByteView> table_records(ByteView data);

// Finds the first of `records` with the tag, and leaves in `records` those after it.
Result<ByteView> next_table(ByteView data, ByteView& records, std::string_view tag);

// The first table with the tag, which must have at least `min_length` bytes.
Result<ByteView> find_table(ByteView data, std::string_view tag, std::uint64_t min_length = 0);

// Where a glyph's record starts in `glyf`. `loca` must hold the entry.
inline std::uint32_t glyph_offset(ByteView loca, bool long_offsets, std::size_t glyph) {
  return long_offsets ? load_be<std::uint32_t>(&loca[4 * glyph])
                      : 2U * load_be<std::uint16_t>(&loca[2 * glyph]);
}

}  // namespace vexa::codecs::truetype
