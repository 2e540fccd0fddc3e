/*
 * Parses a ToUnicode CMap into a map from character codes to UTF-8 text. The main loop reads one
 * object at a time and remembers the last integer, since a section's count stands before its
 * operator. The operator then reads the whole section. Code space ranges have to come before the
 * mappings, because each mapped code is checked against them. One malformed part fails the entire
 * CMap, and no partial map is returned.
 */
#include "pdf/fonts/to_unicode.h"

#include <algorithm>
#include <vector>

#include "base/text.h"
#include "base/utf8.h"
#include "pdf/fonts/font_values.h"
#include "pdf/reader/parser.h"

namespace vexa::pdf {
namespace {

constexpr std::string_view malformed = "malformed ToUnicode CMap";
// Two-byte codes have 65536 values, so a section has no use for more entries.
constexpr std::uint64_t max_section_entries = 65536;

struct CodeRange {
  std::uint16_t low = 0;
  std::uint16_t high = 0;
};

Result<std::string> utf16be_to_text_strict(ByteView bytes) {
  if (bytes.empty() || bytes.size() % 2 != 0) return fail(malformed);
  bool expects_low = false;
  // The high byte of a unit tells what it is: D8 to DB begins a pair and DC to DF ends one. D83D
  // DE00 passes, while either unit alone fails.
  for (std::size_t at = 0; at < bytes.size(); at += 2) {
    const int block = bytes[at] & 0xFC;
    if ((block == 0xDC) != expects_low) return fail(malformed);
    expects_low = block == 0xD8;
  }
  if (expects_low) return fail(malformed);
  return utf16be_to_utf8(bytes);
}

// Carries from the last byte towards the first, so 00 FF becomes 01 00. A number of FF bytes alone
// wraps to zero.
void increment_big_endian(Bytes& number) {
  for (auto byte = number.rbegin(); byte != number.rend(); ++byte) {
    if (++*byte != 0) return;
  }
}

class ToUnicodeParser {
 public:
  ToUnicodeParser(ByteView data, PdfBudget& budget) : lexer_(data), budget_(budget) {}

  Result<UnicodeMap> parse() && {
    std::uint64_t previous_integer = 0;
    while (true) {
      const PdfObject object = TRY(next());
      if (object.is_token("endcmap")) break;
      if (const Token* token = object.as_token()) TRY(run_operator(token->text, previous_integer));
      // Anything but an unsigned integer resets the count to 0, so a section whose operator does
      // not directly follow its count is refused.
      previous_integer = object.as_unsigned().value_or(0);
    }
    if (map_.empty()) return fail("empty ToUnicode CMap");
    return std::move(map_);
  }

 private:
  Result<PdfObject> next() { return parse_object(lexer_, budget_); }

  Status run_operator(std::string_view name, std::uint64_t count) {
    if (is_one_of(name, {"usecmap", "begincidchar", "begincidrange"}))
      return fail("unsupported ToUnicode CMap");
    if (name == "begincmap" && std::exchange(in_cmap_, true)) return fail(malformed);
    if (!is_one_of(name, {"begincodespacerange", "beginbfchar", "beginbfrange"})) return {};

    const std::string_view section = name.substr(std::string_view("begin").size());
    const bool is_codespace = section == "codespacerange";
    // The last comparison holds two rules: a second code space section fails, and so does a
    // mapping section before the first.
    if (!in_cmap_ || count == 0 || count > max_section_entries || is_codespace != codespace_.empty()) {
      return fail(malformed);
    }
    TRY(is_codespace ? read_codespace(count) : read_entries(count, section == "bfrange"));
    // The stated count must be exact, as the object after the last entry has to be the matching
    // end operator.
    if (!TRY(next()).is_token("end" + std::string(section))) return fail(malformed);
    return {};
  }

  // The first code of the CMap fixes the length of all.
  Result<std::uint16_t> read_code() {
    const PdfObject object = TRY(next());
    const Bytes& bytes = TRY(required(object.as_string(), malformed))->bytes;
    if (code_length_ == 0) code_length_ = bytes.size();
    // Codes of mixed length would collide, since <41> and <0041> both become 0x41.
    if (bytes.size() != code_length_ || bytes.empty() || bytes.size() > 2) return fail(malformed);
    return bytes.size() == 1 ? std::uint16_t{bytes[0]} : load_be<std::uint16_t>(bytes.data());
  }

  Result<CodeRange> read_range(bool has_two_codes) {
    const std::uint16_t low = TRY(read_code());
    const std::uint16_t high = has_two_codes ? TRY(read_code()) : low;
    if (high < low) return fail(malformed);
    return CodeRange{low, high};
  }

  Status read_codespace(std::uint64_t count) {
    TRY(budget_.charge_decoded(count * sizeof(CodeRange)));
    for (std::uint64_t i = 0; i < count; ++i) codespace_.push_back(TRY(read_range(true)));
    std::ranges::sort(codespace_, {}, &CodeRange::low);
    // After sorting, comparing neighbours is enough. 00-7F and 80-FF may touch, but sharing even
    // one code fails. The search in store relies on this.
    const auto overlap = [](CodeRange first, CodeRange second) { return first.high >= second.low; };
    if (std::ranges::adjacent_find(codespace_, overlap) != codespace_.end()) return fail(malformed);
    return {};
  }

  Status read_entries(std::uint64_t count, bool are_ranges) {
    for (std::uint64_t i = 0; i < count; ++i) {
      const CodeRange range = TRY(read_range(are_ranges));
      const PdfObject destination = TRY(next());
      if (are_ranges && destination.as_array()) {
        TRY(map_to_listed(range, *destination.as_array()));
      } else {
        TRY(map_to_consecutive(range, TRY(required(destination.as_string(), malformed))->bytes));
      }
    }
    return {};
  }

  Status map_to_listed(CodeRange range, const Array& destinations) {
    // One destination is needed for each code: a range from 10 to 12 takes exactly three.
    if (destinations.size() != range.high - range.low + 1u) return fail(malformed);
    std::uint16_t code = range.low;
    for (const PdfObject& each : destinations)
      TRY(store(code++, TRY(required(each.as_string(), malformed))->bytes));
    return {};
  }

  Status map_to_consecutive(CodeRange range, Bytes destination) {
    // Maps 20 to 22 with destination 0041 to A, B and C. The counter is wider than a code because
    // a 16-bit one would wrap after FFFF and never pass a range that ends there.
    for (std::uint32_t code = range.low; code <= range.high; ++code) {
      TRY(store(static_cast<std::uint16_t>(code), destination));
      increment_big_endian(destination);
    }
    return {};
  }

  Status store(std::uint16_t code, ByteView destination) {
    // Finds the first range that ends at or after the code, the only one that can hold it. With
    // ranges 00-7F and A0-FF, code 90 finds the second, whose low end then rules it out.
    const auto range = std::ranges::lower_bound(codespace_, code, {}, &CodeRange::high);
    if (range == codespace_.end() || code < range->low) return fail(malformed);
    // Two bytes of UTF-16 become at most three of UTF-8, so twice the destination's size covers
    // the text.
    const std::uint64_t cost = 2 * destination.size() + unicode_entry_bytes;
    TRY(budget_.charge_decoded(cost));
    TRY(budget_.poll(cost));
    // A code that is mapped again takes the later text, and is charged again.
    map_[code] = TRY(utf16be_to_text_strict(destination));
    return {};
  }

  PdfLexer lexer_;
  PdfBudget& budget_;
  bool in_cmap_ = false;
  std::size_t code_length_ = 0;
  std::vector<CodeRange> codespace_;  // Sorted and disjoint.
  UnicodeMap map_;
};

}  // namespace

Result<UnicodeMap> parse_to_unicode_cmap(ByteView data, PdfBudget& budget) {
  return ToUnicodeParser(data, budget).parse();
}

}  // namespace vexa::pdf
