/*
 * Checks the JBIG2 decoder on streams assembled in memory, mainly by comparing the decoded page
 * with what mutool makes of the same bytes. Builder functions chain segments onto a Jbig2Stream;
 * the page is number 0 and the first dictionary number 1, and the lists of referred segments
 * depend on that order. Arithmetic code comes from MqEncoder or from noise, Huffman code from
 * strings of binary digits, and T.6 data from the fax encoder. Other tests compare two streams
 * with each other, or check messages, cost and size. The comparisons need mutool to be installed.
 */
#include <algorithm>

#include "base/bit_writer.h"
#include "codecs/fax/encoder.h"
#include "codecs/jbig2/decoder.h"
#include "codecs/jbig2/huffman.h"
#include "codecs/jbig2_builder.h"
#include "support/host.h"
#include "support/results.h"

namespace vexa::codecs {
namespace {

using namespace test;
using jbig2::Jbig2Bitmap;
using jbig2::Offset;

constexpr std::optional<int> out_of_band;

// The size passed here must be that of the page segment, or decoding is refused.
Result<Bytes> decode(ByteView data, std::uint64_t budget = 1 << 22, ByteView globals = {}) {
  return decode_jbig2(data, globals, Jbig2Stream::width, Jbig2Stream::height, budget);
}

// The first character of `ink` stands for pixel 0, the second for pixel 1. Rows of the wrong size
// give a text that equals no picture, instead of being read past their end.
std::string picture_of(const Bytes& rows, std::string_view ink) {
  const Jbig2Bitmap page{Jbig2Stream::width, Jbig2Stream::height, rows};
  if (rows.size() != page.stride() * page.height) return "(wrong size)";
  std::string text;
  for (int y = 0; y < page.height; ++y, text += '\n') {
    for (int x = 0; x < page.width; ++x) text += ink[page.pixel(x, y)];
  }
  return text;
}

// Wraps the bare segments in a PDF object, since that is a form in which mutool accepts JBIG2
// without a file header. Both results become text, so that a failure shows the two pictures.
void expect_as_mutool_reads(const Jbig2Stream& stream) {
  const ScratchDirectory scratch;
  const std::string pdf =
      fmt::format("%PDF-1.4\n1 0 obj <</Filter/JBIG2Decode/Length {}>> stream\n{}\nendstream endobj\n",
                  stream.bytes.size(), as_text(stream.bytes));
  const std::string theirs =
      run_program("mutool show -b " + scratch.add("a.pdf", as_bytes(pdf)) + " 1 2>/dev/null").output;
  const std::string ours = picture_of(must(decode(stream.bytes)), ".#");
  EXPECT_EQ(ours, picture_of(to_bytes(theirs), "#."));  // In PDF, 0 is black.
  // Two blank or two black pages would agree as well, so a white pixel with a black one to its
  // right is required.
  EXPECT_THAT(ours, testing::HasSubstr(".#"));
}

// The width is the seed, so equal sizes give equal bitmaps wherever they are built, and a taller
// bitmap starts with the rows of a lower one of the same width. Spare bits at the end of a row are
// noise too.
Jbig2Bitmap random_bitmap(std::int64_t width, std::int64_t height) {
  return {width, height, noise((width + 7) / 8 * height, 256, width)};
}

Bytes mmr_of(const Jbig2Bitmap& bitmap) {
  return must(ccitt_encode(bitmap.data, bitmap.width, FaxEncoding::group4, unlimited));
}

// Any bytes are a valid arithmetic code of some bitmap.
Bytes coded_noise(unsigned seed = 1) {
  // Values stay below 255, so no 0xFF turns up by chance and forms a marker. The tail adds one
  // 0xFF that is followed by a stuffed byte, 7F, and then the end marker FFAC.
  Bytes bytes = noise(1500, 255, seed);
  append(bytes, from_hex("FF7F 12 FFAC"));
  return bytes;
}

// A bar pads with bits up to the next byte, as the end does. Characters other than 0, 1 and the
// bar only separate fields for the reader.
Bytes from_bits(std::string_view digits) {
  Bytes bytes;
  BitWriter writer(bytes);
  for (const char digit : digits) {
    if (digit == '|') writer.fill_byte();
    if (digit == '0' || digit == '1') writer.write(digit - '0', 1);
  }
  writer.fill_byte();
  return bytes;
}

// Three symbols in two height classes, with template 2.
const std::array<Jbig2Bitmap, 3> symbols = {random_bitmap(9, 4), random_bitmap(3, 4), random_bitmap(5, 7)};

// Heights add up from class to class, while widths start again at 0 in each: 9 and 9 - 6 = 3 at
// height 4, then 5 at height 4 + 3 = 7.
Jbig2Stream with_symbols() {
  // The last neighbour is the adaptive pixel, which the field FD00 places at (-3, 0). The two must
  // change together.
  const std::vector<Offset> neighbours = {{-1, -2}, {0, -2}, {1, -2}, {-2, -1}, {-1, -1},
                                          {0, -1},  {1, -1}, {-2, 0}, {-1, 0},  {-3, 0}};
  MqEncoder coder;
  coder.integer("DH", 4).integer("DW", 9).pixels(symbols[0], neighbours);
  coder.integer("DW", -6).pixels(symbols[1], neighbours).integer("DW", out_of_band);
  coder.integer("DH", 3).integer("DW", 5).pixels(symbols[2], neighbours).integer("DW", out_of_band);
  // Runs of symbols that are left out and exported, in turn: none left out, then all three
  // exported.
  coder.integer("EX", 0).integer("EX", 3);
  return Jbig2Stream().page().segment(0, {}, "0800 FD00 00000003 00000003", coder.finish());
}

// The symbols overlap each other and the region's edges, in strips two pixels wide.
Jbig2Stream text_page(unsigned flags) {
  MqEncoder coder;
  // The first DT is negated and counts in strips of two, so T starts at -2. The strips then lie at
  // -2 + 2 * 2 = 2 and 2 + 2 * 17 = 36, where a symbol of height 7 can cross the lower edge.
  coder.integer("DT", 1);
  for (const int first_s : {-2, 27}) {
    coder.integer("DT", first_s < 0 ? 2 : 17).integer("FS", first_s);
    // In the first strip the first symbol covers columns -2 to 6. The next starts at 6 + 0 - 2 =
    // 4, on top of it, because each DS has the offset -2 added.
    for (const int id : {0, 2, 1})
      coder.integer("IT", id % 2).symbol_id(id, 2).integer("DS", id == 1 ? out_of_band : 3 * id);
  }
  const unsigned two_strips_and_offset_minus_2 = 0x7804;
  return with_symbols().region(6, {1}, fmt::format("{:04X} 00000006", flags | two_strips_and_offset_minus_2),
                               coder.finish());
}

// A second dictionary refines one symbol and joins two; the text refines one of those again.
Jbig2Stream refined_page(int form) {
  // Pixels of the bitmap being coded, then of the reference, for both refinement templates. Only
  // template 0 has adaptive pixels, the last in each of its lists, at (-2, 0) and (2, 1);
  // `adaptive` states the same places.
  const std::vector<Offset> own[] = {{{0, -1}, {1, -1}, {-1, 0}, {-2, 0}},
                                     {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}}};
  const std::vector<Offset> other[] = {
      {{0, -1}, {1, -1}, {-1, 0}, {0, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}, {2, 1}},
      {{0, -1}, {-1, 0}, {0, 0}, {1, 0}, {0, 1}, {1, 1}}};
  const std::string_view adaptive = form == 0 ? "FE00 0201" : "";
  const Jbig2Bitmap refined = random_bitmap(12, 8);

  MqEncoder dictionary;
  // AI 1 means that a single symbol is refined. Ids take three bits because they count the three
  // old symbols and the two new ones.
  dictionary.integer("DH", 8).integer("DW", 12).integer("AI", 1).symbol_id(2, 3).integer("RDX", 2).integer(
      "RDY", -1);
  dictionary.pixels(refined, own[form], &symbols[2], other[form], {2, -1});
  // The second symbol is 12 + 8 = 20 wide and made of two instances. The first of them is id 3,
  // the symbol refined just before. Strips are one pixel wide here, so no IT is written.
  dictionary.integer("DW", 8).integer("AI", 2).integer("DT", 0).integer("DT", 0).integer("FS", 1);
  dictionary.symbol_id(3, 3).integer("RI", 0).integer("DS", 2).symbol_id(1, 3).integer("RI", 0).integer(
      "DS", out_of_band);
  // Leaves out the three symbols taken from the first dictionary and exports the two new ones,
  // which the text then calls 0 and 1.
  dictionary.integer("DW", out_of_band).integer("EX", 3).integer("EX", 2);

  MqEncoder text;
  text.integer("DT", 0).integer("DT", 5).integer("FS", 4).symbol_id(0, 1).integer("RI", 1);
  text.integer("RDW", -3).integer("RDH", 2).integer("RDX", 1).integer("RDY", 0);
  // The size is 12 - 3 by 8 + 2. Half of the size change, rounded down, is added to the offsets,
  // so the shift is -2 + 1 = -1 across and 1 + 0 = 1 down.
  text.pixels(random_bitmap(9, 10), own[form], &refined, other[form], {-1, 1});
  text.integer("DS", 4).symbol_id(1, 1).integer("RI", 0).integer("DS", out_of_band);
  return with_symbols()
      .segment(0, {1}, fmt::format("{}802 02FF {} 00000002 00000002", form, adaptive), dictionary.finish())
      .region(7, {2}, fmt::format("{}012 {} 00000002", 8 * form, adaptive), text.finish());
}

// One height class of bare rows and one of T.6 data.
Jbig2Stream with_huffman_symbols() {
  const Bytes mmr = mmr_of(random_bitmap(8, 3));
  // Height 2, widths 3 and 3 + 0, and the end of the class. Size 0 announces bare rows: 101 110
  // and 011 101 hold both symbols side by side. The next class has height 2 + 1 and width 3 + 5.
  // The size of its T.6 data has four bits, so it must stay below 16.
  Bytes dictionary =
      from_bits(fmt::format("10  1110 000  0  111111  0 0000 | 101 110 | 011 101 |"
                            "0  1110 101  111111  0 {:04b}",
                            mmr.size()));
  append(dictionary, mmr);
  append(dictionary, from_bits("0 0000  0 0011"));
  return Jbig2Stream().page().segment(0, {}, "0001 00000003 00000003", dictionary);
}

// Gives the three symbols the codes 0, 10 and 11.
const std::string symbol_id_table = "0000 0001 0001" + std::string(32 * 4, '0') + "0 1 1 |";

// The text takes its first S from a custom table.
Jbig2Stream huffman_page() {
  // The custom table has prefix lengths and range lengths of two bits each. Its first line is the
  // code 0 with three more bits, for 0 to 7. In the text, T is -1 + 10 = 9, the first S is 5 by
  // that table, and the symbols 0, 1 and 2 follow with DS 0 and 6 between them.
  return with_huffman_symbols()
      .segment(53, {}, "12 00000000 00000008",
               from_bits("01 11  10  10 | 0"))  // mutool wants the spare byte.
      .region(6, {1, 2}, "0011 0003 00000003",
              from_bits(symbol_id_table + "0  11101 01  0 101  0  00 0  10  100 0010  11  01"));
}

// Writes numbers with a standard table, and keeps their sum.
struct TableWriter {
  using Kind = jbig2::Jbig2HuffmanLine::Kind;

  std::vector<jbig2::Jbig2HuffmanLine> lines;
  std::int64_t sum = 0;

  explicit TableWriter(unsigned number) : lines(jbig2::standard_huffman_lines(number)) {
    // Codes are dealt out by length, and in table order among equal lengths, which is why the sort
    // has to be stable.
    std::ranges::stable_sort(lines, {}, &jbig2::Jbig2HuffmanLine::prefix_len);
  }

  std::string write(std::optional<std::int64_t> value) {
    sum += value.value_or(0);
    std::uint64_t code = 0;  // From bit 31 down.
    for (const auto& line : lines) {
      // A lower line counts downwards from its start, so its offset is negated. A number below the
      // line's range gives a negative offset, which stays nonzero after the shift and is passed
      // over.
      const std::int64_t offset = (value.value_or(0) - line.range_low) * (line.kind == Kind::lower ? -1 : 1);
      if (value.has_value() == (line.kind != Kind::out_of_band) && offset >> line.range_len == 0) {
        return fmt::format("{:032b}", code).substr(0, line.prefix_len) +
               fmt::format("{:032b}", offset).substr(32 - line.range_len);
      }
      // The code is kept left-aligned, so a prefix of length n advances it by 2^(32 - n). Lengths
      // 1, 2 and 3 thus get 0, 10 and 110.
      code += std::uint64_t{1} << (32 - line.prefix_len);
    }
    throw std::out_of_range("the table lacks the value");
  }

  // Writes the number at which a line starts. The index wraps round, so a short table repeats its
  // lines.
  std::string write_from_line(std::size_t index) { return write(lines[index % lines.size()].range_low); }
};

Jbig2Stream halftone_page(bool mmr, int form) {
  // Four patterns need two bit planes, each 14 by 9 like the grid. The second has another seed, so
  // that the planes differ.
  Bytes planes = mmr_of(random_bitmap(14, 9));
  append(planes, mmr_of({14, 9, noise(18)}));
  const int flags = mmr ? 1 : 2 * form;
  return Jbig2Stream()
      .page()
      .segment(16, {}, fmt::format("{:02X} 05 03 00000003", flags),
               mmr ? mmr_of(random_bitmap(20, 3)) : coded_noise())
      .region(22, {1}, fmt::format("{:02X} 0000000E 00000009 FFFFFD80 00000400 0560 0090", flags),
              mmr ? planes : coded_noise(2));
}

TEST(Jbig2, GenericRegionsOfEveryTemplate) {
  for (int form = 0; form < 4; ++form) {
    // The usual places of the adaptive pixels: four for template 0, one for the others. The second
    // choice below moves all of them.
    const std::string nominal = std::array{"03FF FDFF 02FE FEFE", "03FF", "02FF", "02FF"}[form];
    for (const std::string& adaptive : {nominal, std::string(form == 0 ? "F900 05FD FFFF 00FC" : "FBFD")}) {
      // 8 is the flag for typical prediction, by which a row can repeat the one above.
      for (const int typical : {0, 8}) {
        const std::string fields = fmt::format("{:02X} {}", 2 * form | typical, adaptive);
        SCOPED_TRACE(fields);
        expect_as_mutool_reads(Jbig2Stream().page().region(38, {}, fields, coded_noise(form + 3)));
      }
    }
  }
}

TEST(Jbig2, RegionsCombineAsThePageOrTheyThemselvesSay) {
  const Bytes mmr = mmr_of(random_bitmap(Jbig2Stream::width, Jbig2Stream::height));
  const auto twice = [&](int page_flags, int own) {
    return Jbig2Stream().page(page_flags).region(39, {}, "01", mmr).region(39, {}, "01", mmr, own);
  };
  expect_as_mutool_reads(twice(0, 0));
  // The page does not let regions override its operator, so the XOR asked for by the second region
  // is ignored and OR applies.
  EXPECT_EQ(must(decode(twice(0, 2).bytes)), must(decode(twice(0, 0).bytes)));
  // With 0x40 the override is allowed, and XOR of the same region twice leaves the page blank.
  EXPECT_EQ(must(decode(twice(0x40, 2).bytes)), must(decode(Jbig2Stream().page().bytes)));
  // 0x14 makes the page black and XOR its operator, so two equal regions cancel out. The spare
  // bits of each row are 1 as well.
  EXPECT_EQ(must(decode(twice(0x14, 0).bytes)), Bytes(11 * Jbig2Stream::height, 0xFF));
}

TEST(Jbig2, TextAtEveryCornerTransposedOrNot) {
  // The two low bits of `layout` choose the corner, the third transposes.
  for (unsigned layout = 0; layout < 8; ++layout) {
    SCOPED_TRACE(layout);
    expect_as_mutool_reads(text_page(layout << 4));
  }
  expect_as_mutool_reads(text_page(0x0310));  // XOR onto black.

  // Page and symbols must work just as well from the globals. The text page begins with exactly
  // these bytes, so its own segment is what remains.
  const Bytes all = text_page(0).bytes;
  const ByteView globals = ByteView(all).first(with_symbols().bytes.size());
  EXPECT_EQ(must(decode(ByteView(all).subspan(globals.size()), 1 << 22, globals)), must(decode(all)));
}

TEST(Jbig2, EveryFormOfSegmentHeader) {
  const Bytes plain = text_page(0).bytes;
  const Bytes globals = with_symbols().bytes;
  // The text's own header takes 8 bytes before its length: number 4, flags 1, count 1, reference 1
  // and page 1.
  const ByteView length_and_data = ByteView(plain).subspan(globals.size() + 8);
  const auto with_header = [&](std::string_view hex) {
    Bytes data = from_hex(hex);
    append(data, length_and_data);
    return decode(data, 1 << 22, globals);
  };
  // Number, flags, count and retention, referred segments, page. References to the page add no symbols.
  for (const char* header :
       {"00000100 06 20 01 01", "00000101 06 20 0001 01", "00010000 06 20 0001 01",
        "00010001 06 20 00000001 01", "00000002 46 9F 00000001 00000001",
        "00000002 06 E0000007 FF 00000000000001 01", "00000002 06 E0000008 FFFF 0000000000000001 01"}) {
    EXPECT_TRUE(with_header(header) == must(decode(plain))) << header;
  }
  // A0 holds the count 5, which the short form does not allow.
  EXPECT_EQ(error_of(with_header("00000002 06 A0 0000000001 01")), "invalid JBIG2 segment header");
}

TEST(Jbig2, SymbolIdLengthsComeInRuns) {
  const auto first_id = [](std::string_view runs, std::size_t symbol_count) -> Result<std::int32_t> {
    // The run codes 2, 32, 33 and 34 are 00, 01, 10 and 11.
    const Bytes data =
        from_bits(fmt::format("0000 0000 0010 {} 0010 0010 0010 {}", std::string(29 * 4, '0'), runs));
    BitReader bits(data);
    jbig2::Jbig2Budget budget(1 << 20, {});
    return TRY(jbig2::decode_symbol_id_table(bits, symbol_count, budget)).decode_value(bits, budget);
  };
  // Symbols 16 to 19 get length 2: one directly, the others by repeating it three times. Their
  // codes are 00 to 11.
  const std::string runs = "10 001  11 0000001  00  01 00 |";  // 4 and 12 without a code, then 1 and 3 with.
  EXPECT_EQ(must(first_id(runs + "00", 20)), 16);
  EXPECT_EQ(must(first_id(runs + "11", 20)), 19);
  // With 19 symbols, the last run goes one past the end.
  EXPECT_EQ(error_of(first_id(runs + "00", 19)), "invalid JBIG2 Huffman table");
  // A repeat at the very start has no length to repeat.
  EXPECT_EQ(error_of(first_id("01 00 | 00", 3)), "invalid JBIG2 Huffman table");
}

TEST(Jbig2, RefinedAndAggregateSymbols) {
  for (const int form : {0, 1}) expect_as_mutool_reads(refined_page(form));
}

TEST(Jbig2, HuffmanCodedSymbolsAndText) { expect_as_mutool_reads(huffman_page()); }

// The instances wander off by a value from each line, and only the right sums bring the last one back.
TEST(Jbig2, EveryLineOfTheStandardTextTables) {
  // Must not be less than the number of lines in the longest table used, or some lines are never
  // written.
  constexpr int rounds = 22;
  for (unsigned choice = 0; choice < 3; ++choice) {
    TableWriter first_s(6 + choice % 2);
    TableWriter delta_s(8 + choice);
    TableWriter delta_t(11 + choice);
    const std::string end_of_strip = delta_s.write(out_of_band);
    std::string bits;
    for (int i = 0; i < rounds; ++i)
      bits += delta_t.write_from_line(i) + first_s.write_from_line(i) + "0" + end_of_strip;
    // The last strip brings the first S to 5, whatever the lines added up to.
    bits += delta_t.write(20) + first_s.write(5 - first_s.sum) + "0";
    for (int i = 0; i < rounds; ++i) bits += delta_s.write_from_line(i) + "0";
    // Undoes all steps of DS, so the 23 symbols of width 3 before it put symbol 2 at 5 + 23 * 2 =
    // 51.
    bits += delta_s.write(-delta_s.sum) + "11" + end_of_strip;
    // Known only now, but read first. The decoder negates it, so the strips end up at T = 20.
    bits.insert(0, delta_t.write(delta_t.sum - 20));
    bits.insert(0, symbol_id_table);
    const std::string fields =
        fmt::format("0011 {:04X} {:08X}", choice % 2 | choice << 2 | choice << 4, 2 * rounds + 2);
    expect_as_mutool_reads(with_huffman_symbols().region(6, {1}, fields, from_bits(bits)));
  }
}

// Each line gives the height of a class and the width of a symbol in the last one. A wrong size would put the
// rows of the last symbol, which alone is shown, in other places.
TEST(Jbig2, EveryLineOfTheStandardDictionaryTables) {
  for (unsigned choice = 0; choice < 2; ++choice) {
    TableWriter width(2 + choice);
    TableWriter height(4 + choice);
    TableWriter count(1);
    Bytes data;
    int total = 0;
    const auto add_class = [&](const std::string& sizes, std::int64_t total_width) {
      // Size 0 means bare rows. `height.sum` is the height of the class, since heights add up.
      append(data, from_bits(sizes + width.write(out_of_band) + count.write(0)));
      append(data, random_bitmap(total_width, height.sum).data);
    };
    // Starts at 500 so that the lines with negative steps still leave a positive height. Round 0
    // is extra, and the index wraps, so each line has its turn.
    for (std::size_t i = 0; i <= height.lines.size(); ++i, ++total) {
      add_class((i == 0 ? height.write(500) : height.write_from_line(i)) + width.write(1), 1);
    }
    // Widths start again at 0 in a new class, so the sum does too.
    width.sum = 0;
    std::string sizes = height.write(1);
    std::int64_t total_width = 0;
    // After each step the sum is the width of one symbol; added up, these give the width of the
    // rows that hold them all.
    for (std::size_t i = 0; i <= width.lines.size(); ++i, ++total, total_width += width.sum) {
      sizes += i == 0 ? width.write(600) : width.write_from_line(i);
    }
    add_class(sizes, total_width);
    // Leaves out all symbols but the last and exports that one.
    append(data, from_bits(count.write(total - 1) + count.write(1)));

    const std::string fields = fmt::format("{:04X} 00000001 {:08X}", 1 | choice << 2 | choice << 4, total);
    const Bytes text = from_bits("0000 0001" + std::string(33 * 4, '0') + "0 |  0  0  00 0000000  0  01");
    expect_as_mutool_reads(
        Jbig2Stream().page().segment(0, {}, fields, data).region(6, {1}, "0011 0000 00000001", text));
  }
}

TEST(Jbig2, Halftones) {
  for (int form = 0; form < 4; ++form) expect_as_mutool_reads(halftone_page(false, form));
  expect_as_mutool_reads(halftone_page(true, 0));
}

TEST(Jbig2, StandardTablesAreCompleteCodesThatEndWhereTheStandardSays) {
  const std::int64_t upper_starts[] = {65808, 75, 75, 76, 76, 2048, 2048, 1670, 3339, 4166, 141, 73, 141};
  for (unsigned number = 1; number <= 13; ++number) {
    double space = 0;
    std::int64_t highest = 0;
    for (const auto& line : jbig2::standard_huffman_lines(number)) {
      // A complete prefix code fills the space exactly. Powers of two add up without rounding, so
      // the sum can be compared with 1.
      space += 1.0 / (1 << line.prefix_len);
      highest = std::max(highest, line.range_low);
    }
    EXPECT_EQ(space, 1) << number;
    EXPECT_EQ(highest, upper_starts[number - 1]) << number;
  }
}

TEST(Jbig2, SaysWhyItRefuses) {
  const auto page = [] { return Jbig2Stream().page(); };
  const auto one_pattern = [&] { return page().segment(16, {}, "00 01 01 00000000 00"); };
  const std::pair<Jbig2Stream, std::string_view> cases[] = {
      {{}, "JBIG2 data has no page"},
      {page().page(), "JBIG2 data has a second page"},
      {Jbig2Stream().region(38, {}, "04 02FF 00"), "JBIG2 region precedes its page"},
      {page().segment(36, {}, ""), "unsupported JBIG2 segment type 36"},
      {page().segment(0, {1}, ""), "JBIG2 segment refers to an unknown one"},
      {page().region(38, {}, "04 02FF"), "truncated JBIG2 data"},
      {page().region(38, {}, "04 0000 00"), "JBIG2 adaptive pixel lies ahead of its pixel"},
      {page().segment(38, {}, "7FFFFFFF 7FFFFFFF 00000000 00000000 00 01"),
       "JBIG2 image exceeds work budget"},
      {page().segment(0, {}, "0001 00000000 FFFFFFFF"), "JBIG2 image exceeds memory budget"},
      {page().segment(53, {}, "00 00000000 00000001 B0"), "invalid JBIG2 Huffman table"},
      {page().region(6, {}, "0000 00000001 00"), "unknown JBIG2 symbol"},
      {text_page(0x0080), "unsupported JBIG2 combination operator 1"},
      {with_symbols().region(22, {1}, ""), "missing JBIG2 pattern dictionary"},
      {one_pattern().region(22, {1}, "00 FFFFFFFF FFFFFFFF 00000000 00000000 0000 0000"),
       "JBIG2 image exceeds work budget"},
      {one_pattern().region(22, {1}, "00 00000000 FFFFFFFF 00000000 00000000 0000 0000"), "(no error)"},
  };
  for (const auto& [stream, message] : cases) EXPECT_EQ(error_of(decode(stream.bytes)), message);
  EXPECT_EQ(error_of(decode(page().bytes, 1 << 20, page().bytes)), "duplicate JBIG2 segment number");
  EXPECT_FALSE(decode_jbig2(page().bytes, {}, Jbig2Stream::width + 1, Jbig2Stream::height, 1 << 20));
}

TEST(Jbig2, ChargesExactlyAndCanBeStopped) {
  const Bytes data = Jbig2Stream().page().region(38, {}, "04 02FF 00").bytes;
  // Page and region each count 11 * 40 + 64. The sum is 67,184; it must follow when the decoder
  // charges differently, as one unit less has to fail.
  const std::uint64_t cost = 2 * 256 + 2 * (11 * Jbig2Stream::height + 64) + 65'664;
  EXPECT_OK(decode(data, cost));
  EXPECT_FALSE(decode(data, cost - 1));

  // One row of 2^24 pixels from a single byte: the test must run within the row, not just before it.
  const Bytes runaway =
      Jbig2Stream().page().segment(38, {}, "01000000 00000001 00000000 00000000 00 04 02FF 00").bytes;
  int polls = 0;
  // Lets nine polls pass and stops at the tenth.
  const StopTest stop([&]() -> Status { return ++polls < 10 ? Status{} : fail("stopped"); });
  EXPECT_EQ(error_of(decode_jbig2(runaway, {}, Jbig2Stream::width, Jbig2Stream::height, 1 << 24, stop)),
            "stopped");
}

TEST(Jbig2, DamagedStreamsFailOrGiveAWholePage) {
  // Between them, these use arithmetic, Huffman and T.6 coding.
  for (const Jbig2Stream& stream : {refined_page(0), huffman_page(), halftone_page(true, 0)}) {
    for_each_damaged(stream.bytes, 300, [](const Bytes& damaged) {
      if (const auto rows = decode(damaged, 1'300'000)) {
        EXPECT_EQ(rows->size(), 11U * Jbig2Stream::height);
      }
    });
  }
}

}  // namespace
}  // namespace vexa::codecs
