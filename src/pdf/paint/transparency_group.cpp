/*
 * Reads a group attributes dictionary, following references, and accepts only the kinds of group
 * that can be painted.
 */
#include "pdf/paint/transparency_group.h"

namespace vexa::pdf {
namespace {

// An absent flag is false, but one that is present and not a boolean is an error.
Result<bool> read_flag(PdfDocument& document, const PdfObject& dictionary, std::string_view key) {
  if (dictionary.find(key) == nullptr) return false;
  const std::optional<bool> flag = TRY(document.resolve_entry(dictionary, key)).as_bool();
  if (!flag) return fail("invalid group /{}", key);
  return *flag;
}

}  // namespace

Result<TransparencyGroup> parse_transparency_group(PdfDocument& document, const PdfObject& value) {
  const PdfObject group = TRY(document.resolve_reference_chain(value));
  if (!TRY(document.resolve_entry(group, "S")).is_name("Transparency")) return fail("invalid group /S");
  const bool isolated = TRY(read_flag(document, group, "I"));
  if (TRY(read_flag(document, group, "K"))) return fail("unsupported knockout group");
  // A missing colour space is accepted. One written as an array is not a name, and so fails too.
  if (group.find("CS") != nullptr && !TRY(document.resolve_entry(group, "CS")).is_name("DeviceRGB")) {
    return fail("unsupported group colour space");
  }
  return TransparencyGroup{isolated};
}

}  // namespace vexa::pdf
