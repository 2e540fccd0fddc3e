/*
 * Reads UTF-16 text code by code and finds the CID of each in tables embedded in the program. The
 * CMap's name selects a table and whether surrogate pairs are allowed. Each successful call of
 * next_cid_from_utf16 moves the view past the code it took, so calls can be repeated until the
 * text is empty.
 */
#include "pdf/fonts/predefined_cmap.h"

#include "base/embed.h"

namespace vexa::pdf {
namespace {

VEXA_EMBED(unigb_utf16_records, VEXA_UNIGB_UTF16_H)
VEXA_EMBED(unicns_utf16_records, VEXA_UNICNS_UTF16_H)
VEXA_EMBED(uniks_utf16_records, VEXA_UNIKS_UTF16_H)
VEXA_EMBED(uniks_ucs2_records, VEXA_UNIKS_UCS2_H)

constexpr std::size_t record_size = 10;
constexpr std::string_view ill_formed = "ill-formed text for a predefined CMap";

constexpr bool is_high_surrogate(std::uint32_t unit) { return (unit & 0xFC00) == 0xD800; }
constexpr bool is_low_surrogate(std::uint32_t unit) { return (unit & 0xFC00) == 0xDC00; }

Result<std::uint32_t> take_unit(ByteView& text) {
  if (text.size() < 2) return fail(ill_formed);
  const std::uint32_t unit = load_be<std::uint16_t>(text.data());
  text = text.subspan(2);
  return unit;
}

// Binary search over records low up to, but not including, high. The CID grows with the code
// inside a range: if 0x20 to 0x7E starts at CID 1, code 0x41 gives 1 + 0x21 = 34.
Result<std::uint16_t> cid_of(ByteView records, std::uint32_t code) {
  std::size_t low = 0;
  std::size_t high = records.size() / record_size;
  while (low < high) {
    const std::size_t middle = (low + high) / 2;
    const std::uint8_t* record = &records[middle * record_size];
    const auto first = load_be<std::uint32_t>(record);
    if (code < first) {
      high = middle;
    } else if (code > load_be<std::uint32_t>(record + 4)) {
      low = middle + 1;
    } else {
      return static_cast<std::uint16_t>(load_be<std::uint16_t>(record + 8) + (code - first));
    }
  }
  return fail("code is not in the predefined CMap");
}

}  // namespace

std::optional<PredefinedCMap> predefined_cmap(std::string_view name) {
  using Form = PredefinedCMap::Form;
  if (name == "UniGB-UTF16-H") return PredefinedCMap{unigb_utf16_records(), Form::utf16};
  if (name == "UniCNS-UTF16-H") return PredefinedCMap{unicns_utf16_records(), Form::utf16};
  if (name == "UniKS-UTF16-H") return PredefinedCMap{uniks_utf16_records(), Form::utf16};
  if (name == "UniKS-UCS2-H") return PredefinedCMap{uniks_ucs2_records(), Form::ucs2};
  return std::nullopt;
}

Result<CidCode> next_cid_from_utf16(const PredefinedCMap& cmap, ByteView& text) {
  const std::uint32_t unit = TRY(take_unit(text));
  CidCode result{.code = unit, .code_point = unit};
  if (cmap.form == PredefinedCMap::Form::utf16 && is_high_surrogate(unit)) {
    ByteView rest = text;
    const std::uint32_t low = TRY(take_unit(rest));
    if (!is_low_surrogate(low)) return fail(ill_formed);
    text = rest;
    // The table is searched by the two units side by side, not by the code point. For D840 DC00
    // the code is 0xD840DC00, and the code point is 0x10000 + (0x40 << 10) = 0x20000.
    result.code = unit << 16 | low;
    result.code_point = 0x10000 + ((unit & 0x3FF) << 10 | (low & 0x3FF));
  } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
    // In the UTF-16 form this is a low surrogate with no high one before it. In the UCS-2 form it
    // is a surrogate of either kind.
    return fail(ill_formed);
  }
  result.cid = TRY(cid_of(cmap.records, result.code));
  return result;
}

}  // namespace vexa::pdf
