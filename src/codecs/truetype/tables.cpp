/*
 * Locates the tables of a TrueType font by tag and checks that those needed for outlines and
 * advances agree with each other. parse_truetype takes the glyph and metric counts first, because
 * they set the least sizes of `loca` and `hmtx`. Once it has succeeded, glyph_offset and
 * truetype_glyph_advance can index these tables without further length checks.
 */
#include "codecs/truetype/tables.h"

#include "codecs/truetype.h"

namespace vexa::codecs {
namespace truetype {

// Within a record, the tag is at byte 0, the table's offset at 8 and its length at 12.
constexpr std::size_t record_size = 16;

Result<ByteView> slice(ByteView data, std::uint64_t offset, std::uint64_t length) {
  ByteReader reader(data, truncated);
  TRY(reader.seek(offset));
  return reader.bytes(length);
}

Result<ByteView> table_records(ByteView data) {
  // The table count is at byte 4 and the records follow the 12-byte header: 10 tables take 160
  // bytes.
  return slice(data, 12, record_size * TRY(read_at<std::uint16_t>(data, 4)));
}

Result<ByteView> next_table(ByteView data, ByteView& records, std::string_view tag) {
  while (!records.empty()) {
    const ByteView record = records.first(record_size);
    // Moves on before the tag is compared, so that after a match the caller can search on for
    // another table with the same tag.
    records = records.subspan(record_size);
    if (as_text(record).starts_with(tag)) {
      return slice(data, load_be<std::uint32_t>(&record[8]), load_be<std::uint32_t>(&record[12]));
    }
  }
  return fail("required TrueType table missing");
}

Result<ByteView> find_table(ByteView data, std::string_view tag, std::uint64_t min_length) {
  ByteView records = TRY(table_records(data));
  const ByteView table = TRY(next_table(data, records, tag));
  if (table.size() < min_length) return fail(truncated);
  return table;
}

}  // namespace truetype

using truetype::find_table;
using truetype::read_at;

Result<TrueTypeFont> parse_truetype(ByteView data) {
  const ByteView version = TRY(truetype::slice(data, 0, 4));
  if (load_be<std::uint32_t>(version.data()) != 0x00010000 && as_text(version) != "true") {
    return fail("font must contain TrueType outlines");
  }

  TrueTypeFont font;
  const ByteView head = TRY(find_table(data, "head"));
  font.units_per_em = TRY(read_at<std::uint16_t>(head, 18));
  if (font.units_per_em < 16 || font.units_per_em > 16384) return fail("invalid units per em");
  const auto loca_format = TRY(read_at<std::uint16_t>(head, 50));
  if (loca_format > 1) return fail("invalid glyph location format");
  font.long_loca_offsets = loca_format == 1;

  font.num_glyphs = TRY(read_at<std::uint16_t>(TRY(find_table(data, "maxp")), 4));
  font.num_h_metrics = TRY(read_at<std::uint16_t>(TRY(find_table(data, "hhea")), 34));
  if (font.num_h_metrics == 0 || font.num_h_metrics > font.num_glyphs) return fail("invalid glyph metrics");

  // The extra entry marks the end of the last glyph: 100 glyphs with short offsets need 202 bytes.
  font.loca = TRY(find_table(data, "loca", (font.num_glyphs + 1) * (font.long_loca_offsets ? 4 : 2)));
  // Each full metric takes 4 bytes and each remaining glyph 2, which adds up to this product: 3
  // metrics and 10 glyphs need 12 + 14 = 26 bytes.
  font.hmtx = TRY(find_table(data, "hmtx", 2 * (font.num_h_metrics + font.num_glyphs)));
  font.glyf = TRY(find_table(data, "glyf"));
  std::uint32_t previous = 0;
  for (std::size_t glyph = 0; glyph <= font.num_glyphs; ++glyph) {
    const std::uint32_t offset = truetype::glyph_offset(font.loca, font.long_loca_offsets, glyph);
    // Equal neighbours are allowed and mean an empty glyph. Falling offsets would make the length
    // computed in GlyphReader::read wrap.
    if (offset < previous || offset > font.glyf.size()) return fail("invalid glyph location offset");
    previous = offset;
  }
  return font;
}

std::optional<std::uint16_t> truetype_glyph_advance(const TrueTypeFont& font, std::uint16_t glyph) {
  if (glyph >= font.num_glyphs) return std::nullopt;
  // Glyphs past the full metrics share the last one's advance: with 3 metrics, glyph 7 reads entry
  // 2, at byte 8.
  return load_be<std::uint16_t>(&font.hmtx[4 * std::min<std::size_t>(glyph, font.num_h_metrics - 1)]);
}

}  // namespace vexa::codecs
