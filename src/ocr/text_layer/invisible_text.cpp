/*
 * Turns the engine's tab-separated rows into PDF text operators, one group for each word. Rows
 * that hold a word are kept by read_word_row, and show_word then works out the font size, stretch
 * and position. Pixels first become points on the upright picture, which the placement then
 * carries over to the page. A bad coordinate or a character missing from the map fails the whole
 * page.
 */
#include "ocr/text_layer/invisible_text.h"

#include "base/number_text.h"
#include "base/text.h"
#include "base/utf8.h"

namespace vexa::ocr {
namespace {

struct WordRow {
  std::array<std::string_view, 4> line_key;  // Page, block, paragraph and line.
  std::string_view left;
  std::string_view top;
  std::string_view width;
  std::string_view height;
  std::string_view text;
};

// Nothing unless the row is a word that is not blank.
std::optional<WordRow> read_word_row(std::string_view row) {
  constexpr std::string_view word_level = "5";
  std::array<std::string_view, 11> fields;
  for (std::string_view& field : fields) {
    // Eleven tabs must be found. What follows the last is the word itself, so a tab within it is
    // kept.
    const auto pieces = split_once(row, '\t');
    if (!pieces) return std::nullopt;
    std::tie(field, row) = *pieces;
  }
  const auto [level, page, block, paragraph, line, word, left, top, width, height, confidence] = fields;
  if (level != word_level || trim(row).empty()) return std::nullopt;
  return WordRow{{page, block, paragraph, line}, left, top, width, height, row};
}

Result<double> coordinate(std::string_view field) {
  const std::optional<double> value = parse_f64(field);
  if (!value || !std::isfinite(*value)) return fail("Invalid OCR word coordinates");
  return *value;
}

struct GlyphRun {
  std::string digits;
  double width = 0;  // In thousandths of the font size.
};

Result<GlyphRun> glyph_run(const CharacterMap& characters, std::string_view text) {
  GlyphRun run;
  for (const char32_t character : decode_utf8(text)) {
    const auto entry = characters.find(character);
    if (entry == characters.end()) return fail("OCR text and layout disagree");
    run.digits += fmt::format("{:04X}", entry->second.cid);
    run.width += entry->second.width;
  }
  return run;
}

Result<std::string> show_word(const WordRow& word, const CharacterMap& characters, std::string_view font_name,
                              const WordLayout& layout, const Matrix& to_page) {
  const double left = TRY(coordinate(word.left));
  const double top = TRY(coordinate(word.top));
  const double width = TRY(coordinate(word.width));
  const double height = TRY(coordinate(word.height));
  const double scale = points_per_inch / layout.dpi;
  const double size = height * scale;
  // A box without area shows nothing, and a size of 0 would be a divisor below.
  if (width <= 0 || size <= 0) return std::string();

  // The space keeps words apart for those who extract them, and lies outside the box.
  const GlyphRun glyphs = TRY(glyph_run(characters, word.text));
  const GlyphRun space = TRY(glyph_run(characters, " "));
  // Tz takes a percentage of the natural width, which is glyphs.width / 1000 * size. A box 100 by
  // 20 pixels at 144 dpi is 50 by 10 points; glyphs 2500 wide take 25 points at size 10, so the
  // stretch is 200.
  const double stretch = glyphs.width > 0 ? width * scale * 100'000 / (glyphs.width * size) : 100;
  // Rows measure down from the picture's top, but PDF measures up from the bottom. With a picture
  // 1000 pixels high, a word at top 100 and 20 high has its lower edge at 880.
  const Point origin = to_page.apply({left * scale, (layout.height - top - height) * scale});
  // The first four matrix entries are 0, 1 or -1 for the right-angle placements, so printing them
  // without decimals loses nothing.
  return fmt::format("/{} {:.5f} Tf\n{:.5f} Tz\n{:.0f} {:.0f} {:.0f} {:.0f} {:.5f} {:.5f} Tm\n<{}{}> Tj\n",
                     font_name, size, stretch, to_page.a, to_page.b, to_page.c, to_page.d, origin.x, origin.y,
                     glyphs.digits, space.digits);
}

}  // namespace

Result<Bytes> write_page_text_layer(const CharacterMap& characters, std::string_view font_name,
                                    const WordLayout& layout, const PagePlacement& placement) {
  Bytes content = to_bytes("q\nBT\n3 Tr\n");
  std::optional<WordRow> previous;
  for (const std::string_view row : split_lines(layout.tsv)) {
    const std::optional<WordRow> word = read_word_row(row);
    if (!word) continue;
    if (previous && previous->line_key != word->line_key) append(content, "ET\nBT\n");
    previous = word;
    append(content, TRY(show_word(*word, characters, font_name, layout, placement.picture_to_page())));
  }
  append(content, "ET\nQ\n");
  return content;
}

}  // namespace vexa::ocr
