/*
 * Collects the key and value pairs of the /PageLabels tree and turns each into one range of pages.
 * A key that is no unsigned integer skips its pair, whereas a value that fails to resolve ends the
 * whole read.
 */
#include "pdf/reader/page_labels.h"

#include "base/arithmetic.h"
#include "pdf/reader/text_string.h"
#include "pdf/reader/tree_pairs.h"

namespace vexa::pdf {
namespace {

std::string style_name(const PdfObject& style) {
  if (style.is_name("D")) return "DecimalArabicNumerals";
  if (style.is_name("R")) return "UppercaseRomanNumerals";
  if (style.is_name("r")) return "LowercaseRomanNumerals";
  if (style.is_name("A")) return "UppercaseLetters";
  if (style.is_name("a")) return "LowercaseLetters";
  return "NoNumber";
}

Result<PageLabelEntry> read_range(PdfDocument& document, std::uint64_t first_index, const PdfObject& label) {
  PageLabelEntry entry;
  // The key counts pages from 0 and the entry from 1, so key 0 gives "1". The largest 64-bit key
  // has no successor and fails.
  entry.page_number = std::to_string(TRY(required(checked_add(first_index, 1), "page label out of range")));
  entry.style = style_name(document.entry_or_null(label, "S"));
  // Numbering starts at 1 when /St is missing or no unsigned integer.
  entry.start = std::to_string(document.entry_or_null(label, "St").as_unsigned().value_or(1));
  if (const PdfObject prefix = document.entry_or_null(label, "P");
      const PdfString* string = prefix.as_string()) {
    TRY(document.budget().charge_decoded(string->bytes.size()));
    entry.prefix = decode_text_string(string->bytes);
  }
  return entry;
}

}  // namespace

Result<std::vector<PageLabelEntry>> read_page_labels(PdfDocument& document, const PdfObject& catalog) {
  const std::vector<TreePair> pairs = TRY(collect_tree_pairs(document, catalog.get("PageLabels"), "Nums"));
  std::vector<PageLabelEntry> ranges;
  for (const TreePair& pair : pairs) {
    const std::optional<std::uint64_t> first_index = document.resolve_or_null(pair.key).as_unsigned();
    if (!first_index) continue;
    const PdfObject label = TRY(document.resolve_reference(pair.value));
    ranges.push_back(TRY(read_range(document, *first_index, label)));
  }
  // resolve_or_null hides the reason for a null key, so a passed limit is looked for here.
  TRY(document.check_limits());
  return ranges;
}

}  // namespace vexa::pdf
