/*
 * Parses a CFF font program with a single, name-keyed font into its glyph programs, subroutines,
 * glyph names and built-in encoding, then maps the character codes of a PDF font to its glyphs.
 * The top DICT supplies offsets, and the parser jumps to the tables they point to. Names and INDEX
 * items are views, so the program object keeps the font data together with what was parsed from
 * it.
 */
#include "pdf/fonts/cff_font.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/arithmetic.h"
#include "base/utf8.h"

namespace vexa::pdf {
namespace {

#include "fonts/cff_strings.inc"

constexpr std::string_view malformed_top_dict = "malformed CFF font dictionary";
constexpr std::string_view malformed_charset = "malformed CFF charset";
constexpr std::string_view malformed_encoding = "malformed CFF encoding";

// A string identifier, a name and a node of the name map.
constexpr std::uint64_t bytes_per_glyph = 82;

// Keys as `read_cff_operator` returns them, so those after the escape byte carry its addend.
enum DictKey {
  charset_key = 15,
  encoding_key = 16,
  char_strings_key = 17,
  private_key = 18,
  subrs_key = 19,
  charstring_type_key = cff_escaped + 6,
  font_matrix_key = cff_escaped + 7,
  ros_key = cff_escaped + 30,
};

struct Extent {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// The smallest offsets of the charset and the encoding stand for predefined ones.
struct TopDict {
  std::uint64_t charset = 0;
  std::uint64_t encoding = 0;
  std::optional<std::uint64_t> char_strings;
  std::optional<Extent> private_dict;
};

Result<std::uint64_t> as_offset(double operand) {
  const auto offset = saturating_cast<std::uint32_t>(operand);
  if (offset != operand) return fail(malformed_top_dict);
  return offset;
}

Result<std::uint64_t> sole_offset(std::span<const double> operands) {
  if (operands.size() != 1) return fail(malformed_top_dict);
  return as_offset(operands[0]);
}

// One reader moves over the data, and each step leaves its result for later ones. The number of
// glyphs is known only once the char strings are read; the charset gives each glyph a string
// identifier, the names come from these, and the encoding needs both. The steps in `parse`
// therefore cannot change places.
class CffParser {
 public:
  CffParser(ByteView data, PdfBudget& budget) : reader_(data, truncated_cff), budget_(budget) {}

  Result<CffFont> parse() && {
    TRY(read_header());
    // The four INDEXes lie one behind the other, and reading one leaves the reader at the start of
    // the next.
    const CffIndex names = TRY(read_index());
    const CffIndex top_dicts = TRY(read_index());
    strings_ = TRY(read_index());
    font_.global_subrs = TRY(read_index());
    if (names.size() != 1 || top_dicts.size() != 1) return fail("CFF data does not hold exactly one font");

    TRY(parse_cff_dict(*top_dicts.item(0), budget_, [this](int key, std::span<const double> operands) {
      return read_top_entry(key, operands);
    }));
    if (top_.private_dict) TRY(read_local_subrs(*top_.private_dict));
    TRY(read_char_strings());
    TRY(read_charset());
    TRY(read_glyph_names());
    TRY(read_encoding());
    return std::move(font_);
  }

 private:
  Result<CffIndex> read_index() { return CffIndex::read(reader_, budget_); }
  std::size_t glyph_count() const { return font_.char_strings.size(); }

  Status read_header() {
    const std::uint16_t version = TRY(reader_.be<std::uint16_t>());
    const std::uint8_t header_size = TRY(reader_.byte());
    const std::uint8_t offset_size = TRY(reader_.byte());
    if (version != 0x0100 || header_size < 4 || offset_size < 1 || offset_size > 4) {
      return fail("malformed CFF header");
    }
    // The header states its own size and may be longer than the four bytes read so far.
    return reader_.seek(header_size);
  }

  Status read_top_entry(int key, std::span<const double> operands) {
    switch (key) {
      case charset_key: top_.charset = TRY(sole_offset(operands)); break;
      case encoding_key: top_.encoding = TRY(sole_offset(operands)); break;
      case char_strings_key: top_.char_strings = TRY(sole_offset(operands)); break;
      case private_key:
        if (operands.size() != 2) return fail(malformed_top_dict);
        // The operands are the size and then the offset, the reverse of the order in `Extent`.
        top_.private_dict = Extent{TRY(as_offset(operands[1])), TRY(as_offset(operands[0]))};
        break;
      case charstring_type_key:
        if (operands.size() != 1 || operands[0] != 2) return fail("unsupported CFF charstring type");
        break;
      case font_matrix_key:
        if (operands.size() != 6) return fail(malformed_top_dict);
        font_.font_matrix = {operands[0], operands[1], operands[2], operands[3], operands[4], operands[5]};
        break;
      case ros_key: return fail("CID-keyed CFF fonts are not supported");
      // Other entries are passed over. If a key occurs twice, the later value replaces the
      // earlier.
      default: break;
    }
    return {};
  }

  Status read_local_subrs(Extent private_dict) {
    TRY(reader_.seek(private_dict.offset));
    std::optional<std::uint64_t> subrs;
    const auto find_subrs = [&](int key, std::span<const double> operands) -> Status {
      if (key == subrs_key) subrs = TRY(sole_offset(operands));
      return {};
    };
    TRY(parse_cff_dict(TRY(reader_.bytes(private_dict.size)), budget_, find_subrs));
    if (!subrs) return {};
    // This offset counts from the start of the private DICT, not of the data: a DICT at 1000 with
    // the value 120 has its subroutines at 1120.
    TRY(reader_.seek(private_dict.offset + *subrs));
    font_.local_subrs = TRY(read_index());
    return {};
  }

  Status read_char_strings() {
    TRY(reader_.seek(TRY(required(top_.char_strings, "CFF font without glyphs"))));
    font_.char_strings = TRY(read_index());
    // The charset code relies on at least one glyph, as it starts out with glyph 0.
    if (glyph_count() == 0) return fail("CFF font without glyphs");
    // Charged before the tables with an entry for each glyph are built.
    TRY(budget_.charge_working_memory(glyph_count()));
    return budget_.charge_decoded(glyph_count() * bytes_per_glyph);
  }

  // Values 0 to 2 choose a predefined charset, and from 3 on the value is an offset. A predefined
  // charset may be longer than the font, which uses its start, but not shorter.
  Status read_charset() {
    const std::array<std::span<const std::uint16_t>, 3> predefined = {iso_adobe_charset, expert_charset,
                                                                      expert_subset_charset};
    if (top_.charset >= predefined.size()) return read_custom_charset();
    const auto charset = predefined[top_.charset];
    if (glyph_count() > charset.size()) return fail(malformed_charset);
    sids_.assign(charset.begin(), charset.begin() + glyph_count());
    return {};
  }

  Status read_custom_charset() {
    TRY(reader_.seek(top_.charset));
    const std::uint8_t format = TRY(reader_.byte());
    if (format > 2) return fail(malformed_charset);
    // Glyph 0 is not listed in the data; its identifier is 0.
    sids_ = {0};
    while (sids_.size() < glyph_count()) {
      const std::size_t first = TRY(reader_.be<std::uint16_t>());
      std::size_t further = 0;
      if (format == 1) further = TRY(reader_.byte());
      if (format == 2) further = TRY(reader_.be<std::uint16_t>());
      // A range must fit into the glyphs that are left: with 10 glyphs and 4 identified, `further`
      // may be at most 5, for a range of 6. The second test keeps the identifiers within 16 bits,
      // so the cast below loses nothing.
      if (further >= glyph_count() - sids_.size() || first + further > 0xFFFF) return fail(malformed_charset);
      for (std::size_t sid = first; sid <= first + further; ++sid)
        sids_.push_back(static_cast<std::uint16_t>(sid));
    }
    return {};
  }

  // Identifiers beyond the standard strings count on into the font's own string INDEX, whose item
  // 0 follows the last standard one.
  Result<std::string_view> string_of(std::size_t sid) {
    if (sid < standard_strings.size()) return standard_strings[sid];
    const std::string_view text =
        as_text(TRY(required(strings_.item(sid - standard_strings.size()), malformed_charset)));
    // Charged at each use, as many glyphs may name the same long string and each time it is
    // checked again.
    TRY(budget_.charge_working_memory(text.size()));
    if (!is_valid_utf8(text)) return fail(malformed_charset);
    return text;
  }

  Status read_glyph_names() {
    for (const std::uint16_t sid : sids_) {
      const std::string_view name = TRY(string_of(sid));
      // The size of the list before the name is added is the number of the glyph. If two glyphs
      // share a name, `emplace` keeps the first, while the list holds both.
      font_.glyphs_by_name.emplace(name, static_cast<std::uint16_t>(glyph_names_.size()));
      glyph_names_.push_back(name);
    }
    return {};
  }

  Status read_encoding() {
    const std::array<const CodeNames*, 2> predefined = {&standard_encoding, &cff_expert_encoding};
    if (top_.encoding >= predefined.size()) return read_custom_encoding();
    // Names for which the font has no glyph become empty, so each name left in the table can be
    // looked up.
    std::ranges::replace_copy_if(
        *predefined[top_.encoding], font_.code_names.begin(),
        [&](std::string_view name) { return !font_.glyphs_by_name.contains(name); }, std::string_view());
    return {};
  }

  // Codes are given to the glyphs in order. Format 0 lists one code for each, format 1 lists
  // ranges as a first code and the number of further ones: 65 and 2 give the codes 65, 66 and 67
  // to the next three glyphs. The high bit of the format byte announces supplements.
  Status read_custom_encoding() {
    constexpr std::uint8_t has_supplements = 0x80;
    TRY(reader_.seek(top_.encoding));
    const std::uint8_t flags = TRY(reader_.byte());
    const int format = flags & ~has_supplements;
    if (format > 1) return fail(malformed_encoding);

    // Glyph 0 takes no part in the encoding.
    std::size_t glyph = 1;
    for (int ranges = TRY(reader_.byte()); ranges > 0; --ranges) {
      const std::size_t first = TRY(reader_.byte());
      const std::size_t count = format == 0 ? 1 : TRY(reader_.byte()) + 1;
      // Checked for the whole range before the loop writes, which indexes both arrays without a
      // test.
      if (first + count > simple_code_count || glyph + count > glyph_count()) return fail(malformed_encoding);
      TRY(budget_.charge_working_memory(count));
      for (std::size_t code = first; code < first + count; ++code)
        font_.code_names[code] = glyph_names_[glyph++];
    }
    return (flags & has_supplements) != 0 ? read_supplements() : Status{};
  }

  // Supplements give codes to glyphs found by string identifier, so a glyph can have more than one
  // code. They come after the ranges and replace a name already set for the same code.
  Status read_supplements() {
    for (int count = TRY(reader_.byte()); count > 0; --count) {
      TRY(budget_.charge_working_memory());
      // The search below may pass over all glyphs for each supplement.
      TRY(budget_.poll(sids_.size()));
      const std::uint8_t code = TRY(reader_.byte());
      const auto found = std::ranges::find(sids_, TRY(reader_.be<std::uint16_t>()));
      if (found == sids_.end()) return fail(malformed_encoding);
      font_.code_names[code] = glyph_names_[found - sids_.begin()];
    }
    return {};
  }

  ByteReader reader_;
  PdfBudget& budget_;
  CffIndex strings_;
  TopDict top_;
  std::vector<std::uint16_t> sids_;  // The string identifier of each glyph.
  std::vector<std::string_view> glyph_names_;
  CffFont font_;
};

}  // namespace

Result<CffFont> parse_cff_font(ByteView data, PdfBudget& budget) { return CffParser(data, budget).parse(); }

Result<std::shared_ptr<const CffProgram>> load_type1c_program(StreamData data, const FontEncoding& encoding,
                                                              PdfBudget& budget) {
  if (encoding.base_is_unknown) return fail("unknown base encoding");
  TRY(budget.charge_decoded(sizeof(CffProgram)));
  auto program = std::make_shared<CffProgram>();
  program->data = std::move(data);
  // Parsed from the view of the data that the program now owns, since the font refers to these
  // bytes for as long as the program lives.
  program->font = TRY(parse_cff_font(program->data.view(), budget));

  const auto& glyphs = program->font.glyphs_by_name;
  // The font's own encoding serves as the base where the PDF encoding names none, and the
  // differences are applied on top.
  const CodeNames names = encoding.apply_differences(encoding.base_or(program->font.code_names));
  TRY(budget.charge_working_memory(names.size()));
  std::ranges::transform(names, program->code_to_gid.begin(), [&](std::string_view name) -> std::uint16_t {
    const auto found = glyphs.find(name);
    // A code without a name, or with one the font lacks, maps to glyph 0. The test for an empty
    // name matters because a font's string may itself be empty and so be found.
    return name.empty() || found == glyphs.end() ? 0 : found->second;
  });
  return program;
}

}  // namespace vexa::pdf
