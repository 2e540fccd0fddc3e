// The `cmap` table: from characters to glyphs.
#include <algorithm>

#include "codecs/truetype.h"
#include "codecs/truetype/tables.h"

namespace vexa::codecs {
namespace {

using truetype::read_at;
using truetype::slice;

constexpr std::uint16_t segment_format = 4;
constexpr std::uint16_t group_format = 12;
constexpr std::size_t first_group = 16;
constexpr std::size_t group_size = 12;

struct EncodingRecord {
  std::uint16_t platform;
  std::uint16_t encoding;
  std::uint32_t offset;

  // Platform 0 is Unicode, and platform 3 is Windows, where 1 is the basic plane and 10 the full
  // range.
  bool is_unicode() const { return platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)); }
  bool is_mac_roman() const { return platform == 1 && encoding == 0; }
};

Result<EncodingRecord> encoding_record(ByteView cmap, std::size_t index) {
  // Records of 8 bytes follow the 4 bytes of table version and record count.
  const ByteView record = TRY(slice(cmap, 4 + 8 * index, 8));
  return EncodingRecord{load_be<std::uint16_t>(&record[0]), load_be<std::uint16_t>(&record[2]),
                        load_be<std::uint32_t>(&record[4])};
}

Result<ByteView> segment_subtable(ByteView cmap, std::uint64_t offset) {
  // The view is cut to the length that the subtable states, so later lookups cannot read past it
  // into other subtables.
  const ByteView subtable = TRY(slice(cmap, offset, TRY(read_at<std::uint16_t>(cmap, offset + 2))));
  // The field holds twice the number of segments.
  const std::size_t segments = TRY(read_at<std::uint16_t>(subtable, 6)) / 2;
  if (segments == 0) return fail("invalid cmap segments");
  // Checks that the four arrays of 16-bit words, and the pad after the first, are there in full.
  // The glyph array behind them is not checked here; look_up_segment bounds its reads instead.
  TRY(slice(subtable, 16, 8 * segments));
  return subtable;
}

Result<ByteView> group_subtable(ByteView cmap, std::uint64_t offset) {
  const ByteView subtable = TRY(slice(cmap, offset, TRY(read_at<std::uint32_t>(cmap, offset + 4))));
  // look_up_group loads the groups without bounds checks and depends on this one.
  TRY(slice(subtable, first_group, group_size * TRY(read_at<std::uint32_t>(subtable, 12))));
  return subtable;
}

// The first of `count` ranges, sorted by `last_of`, that does not end before the code point; else `count`.
template <typename LastOf>
std::size_t find_range(std::size_t count, char32_t code_point, LastOf last_of) {
  // Ranges before `low` end before the code point, and those from `count` on do not. With ends 10,
  // 20, 30 and code point 20, the middle 1 lowers `count` to 1, the middle 0 raises `low` to 1,
  // and 1 is returned.
  std::size_t low = 0;
  while (low < count) {
    const std::size_t middle = (low + count) / 2;
    if (last_of(middle) < code_point) {
      low = middle + 1;
    } else {
      count = middle;
    }
  }
  return low;
}

std::uint64_t look_up_segment(ByteView subtable, char32_t code_point) {
  // A read outside the subtable gives 0, which then stands for the missing glyph.
  const auto word = [&](std::size_t offset) { return read_at<std::uint16_t>(subtable, offset).value_or(0); };
  const std::size_t count = word(6) / 2;
  const std::size_t segment = find_range(count, code_point, [&](std::size_t i) { return word(14 + 2 * i); });
  if (segment == count) return 0;

  // After the end codes and a pad come the arrays of start codes, deltas and range offsets.
  const auto entry = [&](std::size_t array) { return 16 + 2 * (array * count + segment); };
  // With 3 segments, the start code of segment 1 is at 16 + 2 * (3 + 1) = 24: the end codes take
  // 14 to 19, the pad 20 and 21.
  const std::uint16_t start = word(entry(1));
  const std::uint16_t delta = word(entry(2));
  const std::uint16_t range_offset = word(entry(3));
  // The code point lies in the gap before this segment.
  if (code_point < start) return 0;
  // The delta works modulo 65536 and so can be negative: code 65 with delta 65475 gives 65540,
  // which wraps to glyph 4.
  if (range_offset == 0) return (code_point + delta) & 0xFFFF;
  // The range offset counts bytes from its own place in the table, not from the start of the
  // subtable.
  const std::uint16_t glyph = word(entry(3) + range_offset + 2 * (code_point - start));
  // A zero in the glyph array means no glyph, so the delta must not be added to it.
  return glyph == 0 ? 0 : (glyph + delta) & 0xFFFF;
}

std::uint64_t look_up_group(ByteView subtable, char32_t code_point) {
  enum Field { start_code, end_code, start_glyph };
  const auto field = [&](std::size_t group, Field which) -> std::uint64_t {
    return load_be<std::uint32_t>(&subtable[first_group + group_size * group + 4 * which]);
  };
  const std::size_t count = load_be<std::uint32_t>(&subtable[12]);
  const std::size_t group = find_range(count, code_point, [&](std::size_t i) { return field(i, end_code); });
  if (group == count || code_point < field(group, start_code)) return 0;
  // The sum is taken in 64 bits and cannot wrap round to a valid glyph; truetype_glyph_index
  // discards it if it is too large.
  return field(group, start_glyph) + code_point - field(group, start_code);
}

}  // namespace

Result<TrueTypeFont> parse_truetype_with_cmap(ByteView data) {
  TrueTypeFont font = TRY(parse_truetype(data));
  const ByteView cmap = TRY(truetype::find_table(data, "cmap"));
  const std::size_t count = TRY(read_at<std::uint16_t>(cmap, 2));
  TRY(slice(cmap, 4, 8 * count));
  for (std::size_t i = 0; i < count; ++i) {
    const EncodingRecord record = TRY(encoding_record(cmap, i));
    if (!record.is_unicode()) continue;
    const auto format = TRY(read_at<std::uint16_t>(cmap, record.offset));
    if (format != segment_format && format != group_format) continue;
    // A malformed Unicode subtable of either format fails the whole parse, even if another one
    // would do.
    const ByteView subtable = TRY(format == group_format ? group_subtable(cmap, record.offset)
                                                         : segment_subtable(cmap, record.offset));
    // Format 12 replaces any earlier choice, while format 4 is taken only as long as nothing is
    // chosen.
    if (format == group_format || font.cmap_format == 0) {
      font.cmap_subtable = subtable;
      font.cmap_format = format;
    }
  }
  if (font.cmap_format == 0) return fail("Unicode cmap missing");
  return font;
}

std::uint16_t truetype_glyph_index(const TrueTypeFont& font, char32_t code_point) {
  std::uint64_t glyph = 0;
  if (font.cmap_format == segment_format) glyph = look_up_segment(font.cmap_subtable, code_point);
  if (font.cmap_format == group_format) glyph = look_up_group(font.cmap_subtable, code_point);
  // The subtable may name glyphs that the font lacks; they count as unmapped.
  return glyph < font.num_glyphs ? static_cast<std::uint16_t>(glyph) : 0;
}

Result<std::array<std::uint16_t, 256>> truetype_mac_roman_glyphs(ByteView data) {
  constexpr std::uint32_t subtable_length = 262;  // As 32 bits, also format 0 followed by this length.
  ByteView records = TRY(truetype::table_records(data));
  // Tables that overlap could make this search quadratic; honest ones have no more records than this.
  std::size_t records_left = data.size() / 8;
  while (true) {
    // The loop goes on through further cmap tables until one yields a result or this call fails.
    const ByteView cmap = TRY(truetype::next_table(data, records, "cmap"));
    TRY(slice(cmap, 0, 4));
    for (std::size_t i = 0; i < load_be<std::uint16_t>(&cmap[2]); ++i) {
      // The allowance is shared by all the tables visited, as it is set outside the loop.
      if (records_left-- == 0) return fail("overlapping cmap tables");
      const EncodingRecord record = TRY(encoding_record(cmap, i));
      if (!record.is_mac_roman()) continue;
      const ByteView subtable = TRY(slice(cmap, record.offset, subtable_length));
      if (load_be<std::uint32_t>(subtable.data()) != subtable_length)
        return fail("unsupported Macintosh cmap format");
      std::array<std::uint16_t, 256> glyphs;
      // The glyph bytes follow a header of 6 bytes, and each is widened to 16 bits.
      std::ranges::copy(subtable.last(glyphs.size()), glyphs.begin());
      return glyphs;
    }
  }
}

}  // namespace vexa::codecs
